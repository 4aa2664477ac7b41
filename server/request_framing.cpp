/*
 * Checks the header fields that decide where a body ends, and rewrites absolute targets.
 * FramingFault splits the transfer codings with Codings and picks a refusal status. UseOriginForm
 * changes the request in place and replaces Host, so the Host count has to be checked before it
 * runs.
 */
#include "server/request_framing.h"

#include <vector>

#include "values/utf8.h"

namespace zelvo {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The transfer codings of every Transfer-Encoding field, in order, each
// without its parameters; an empty element stands for an empty list item.
std::vector<std::string_view> Codings(const HttpRequest& header) {
  // These views point into the header's own fields and hold only while it is unchanged.
  std::vector<std::string_view> codings;
  const auto [first, last] = header.equal_range(http::field::transfer_encoding);
  for (auto field = first; field != last; ++field) {
    std::string_view list = field->value();
    for (;;) {
      const size_t comma = list.find(',');
      const std::string_view item = list.substr(0, comma);
      // "gzip;q=1, chunked" gives "gzip" and "chunked"; an empty field value still gives one empty
      // item, so codings.back() in FramingFault has an element.
      codings.push_back(Trimmed(item.substr(0, item.find(';'))));
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  return codings;
}

}  // namespace

std::optional<http::status> FramingFault(const HttpRequest& header) {
  const size_t hosts = header.count(http::field::host);
  if (hosts > 1 || (hosts == 0 && header.version() >= 11)) return http::status::bad_request;

  if (header.find(http::field::transfer_encoding) == header.end()) return std::nullopt;
  if (header.version() < 11) return http::status::bad_request;
  const std::vector<std::string_view> codings = Codings(header);
  size_t chunked = 0;
  bool other = false;
  for (std::string_view coding : codings) {
    if (EqualsIgnoreCase(coding, "chunked")) {
      ++chunked;
    } else {
      other = true;
    }
  }
  if (chunked != 1 || !EqualsIgnoreCase(codings.back(), "chunked")) {
    return http::status::bad_request;
  }
  // An empty item has also set other, so this comes before the 501: ", chunked" is a 400.
  for (std::string_view coding : codings) {
    if (coding.empty()) return http::status::bad_request;
  }
  if (other) return http::status::not_implemented;
  return std::nullopt;
}

void UseOriginForm(HttpRequest& request) {
  const std::string_view target = request.target();
  const size_t scheme_end = target.find("://");
  if (scheme_end == std::string_view::npos) return;
  const std::string_view scheme = target.substr(0, scheme_end);
  if (!EqualsIgnoreCase(scheme, "http") && !EqualsIgnoreCase(scheme, "https")) return;
  const std::string_view rest = target.substr(scheme_end + 3);
  const size_t path = rest.find_first_of("/?");
  // Copied, as the set and target calls below change the request that these views point into.
  std::string authority(rest.substr(0, path));
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  std::string origin(path == std::string_view::npos ? "" : rest.substr(path));
  if (origin.empty() || origin.front() != '/') origin.insert(0, "/");
  request.set(http::field::host, authority);
  request.target(origin);
}

size_t FieldBytes(const HttpRequest& request) {
  size_t bytes = 0;
  // The 4 is the colon, space and CRLF: "Host: a" counts 9.
  for (const auto& field : request) bytes += field.name_string().size() + field.value().size() + 4;
  return bytes;
}

}  // namespace zelvo
