/*
 * Builds the Request object from the HTTP message and the peer's details. BindRequest cuts the
 * target at its first "?" and fills four lists of pairs: query, form, cookies and server
 * variables. Both parsers cut the raw text through Split first and decode afterwards, so an
 * encoded separator such as %26 or %3D stays part of a name or value. Repeated names are appended
 * as further pairs, not merged.
 */
#include "dispatch/request_binding.h"

#include "values/gbk.h"
#include "values/utf8.h"

namespace zelvo {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Passes on empty parts between separators, which the callers skip, but none after a trailing one:
// "a&&b&" gives "a", "" and "b".
template <class OnPart>
void Split(std::string_view text, char separator, OnPart on_part) {
  while (!text.empty()) {
    const size_t end = text.find(separator);
    on_part(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Works on ASCII letters by arithmetic, so the locale has no say: "User-Agent" becomes
// "HTTP_USER_AGENT".
std::string ServerVariableName(std::string_view header) {
  std::string name = "HTTP_";
  for (char c : header) name += c == '-' ? '_' : (c >= 'a' && c <= 'z' ? char(c - 32) : c);
  return name;
}

}  // namespace

Request::Pairs ParseUrlEncoded(std::string_view text) {
  Request::Pairs pairs;
  Split(text, '&', [&](std::string_view part) {
    if (part.empty()) return;
    // Only the first "=" separates, so "a=b=c" gives the value "b=c". Without one, eq is npos, the
    // whole part is the name and the value is empty.
    const size_t eq = part.find('=');
    std::string_view key = part.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
    pairs.emplace_back(PercentDecodeGbk(key, true), PercentDecodeGbk(value, true));
  });
  return pairs;
}

Request::Pairs ParseCookieHeader(std::string_view header) {
  Request::Pairs pairs;
  Split(header, ';', [&](std::string_view part) {
    part = Trim(part);
    if (part.empty()) return;
    const size_t eq = part.find('=');
    std::string_view key = Trim(part.substr(0, eq));
    std::string_view value =
        eq == std::string_view::npos ? std::string_view() : Trim(part.substr(eq + 1));
    // The size test keeps a lone quote, which is both front and back, from being taken for a
    // quoted value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    pairs.emplace_back(PercentDecodeGbk(key, true), PercentDecodeGbk(value, true));
  });
  return pairs;
}

std::shared_ptr<Request> BindRequest(const HttpRequest& request, const Peer& peer) {
  const std::string_view target = request.target();
  const size_t q = target.find('?');
  const std::string_view path = target.substr(0, q);
  const std::string_view query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);

  Request::Pairs form;
  const auto content_type = request[http::field::content_type];
  // The prefix match on the lower-cased type also accepts parameters after it, such as ";
  // charset=gbk". Other methods and types leave form empty.
  if (request.method() == http::verb::post &&
      AsciiLower(content_type).starts_with("application/x-www-form-urlencoded")) {
    form = ParseUrlEncoded(request.body());
  }

  Request::Pairs cookies;
  // A request may carry several Cookie fields; their pairs are joined in the order of the fields.
  for (const auto& field : request) {
    if (field.name() == http::field::cookie) {
      for (auto& pair : ParseCookieHeader(field.value())) cookies.push_back(std::move(pair));
    }
  }

  Request::Pairs variables = {
      {"REQUEST_METHOD", std::string(request.method_string())},
      {"QUERY_STRING", std::string(query)},
      {"SCRIPT_NAME", PercentDecodeGbk(path, false)},
      {"REMOTE_ADDR", peer.remote_address},
      {"SERVER_NAME", peer.server_name},
      {"SERVER_PORT", std::to_string(peer.server_port)},
  };
  for (const auto& field : request) {
    variables.emplace_back(ServerVariableName(field.name_string()),
                           DecodeGbk(std::string_view(field.value())));
  }
  return std::make_shared<Request>(ParseUrlEncoded(query), std::move(form), std::move(cookies),
                                   std::move(variables));
}

}  // namespace zelvo
