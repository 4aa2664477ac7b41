// One GET over HTTP or HTTPS for zelvo-catalogue's collection from remote
// sources, behaving well towards them: a User-Agent, a time-out on every
// attempt, a few retries with a growing pause when the source is busy or
// unreachable, redirects followed up to a limit, and an answer larger than a
// limit refused before it is all read. HTTPS certificates are always checked
// against the system's trusted authorities (and ca_file, when given) and the
// host name. The answer's text is handed back as UTF-8, converted from the
// charset its Content-Type declares.
#ifndef ZELVO_TOOLS_CATALOGUE_HTTP_FETCH_H_
#define ZELVO_TOOLS_CATALOGUE_HTTP_FETCH_H_

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace zelvo {

struct FetchOptions {
  std::string user_agent = "zelvo-catalogue/1.0";
  std::chrono::milliseconds timeout{30000};     // one whole attempt, from connect to last byte
  int retries = 3;                              // further attempts after a failed one
  std::chrono::milliseconds retry_pause{2000};  // before the first retry; doubled for each next
  int max_redirects = 5;
  size_t max_bytes = 16 << 20;  // of one answer's body
  std::string ca_file;          // more trusted authorities (PEM); empty: none
};

// Why a fetch failed, in words naming the address (never with a password of
// the address: none is sent).
class FetchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Fetched {
  std::string content_type;
  std::string body;  // the bytes as sent
};

// The answer to GET url. Throws FetchError for an address that is not
// http:// or https://, a source that cannot be reached or does not answer in
// time (after the retries), an answer other than 200 (5xx and 429 are
// retried, others not), too many redirects and a body over the limit.
Fetched Fetch(const std::string& url, const FetchOptions& options);

// The body of the answer as UTF-8 text; throws FetchError also for a
// charset that is unknown or text that is not in it.
std::string FetchText(const std::string& url, const FetchOptions& options);

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_HTTP_FETCH_H_
