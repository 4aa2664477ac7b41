/*
 * Builds the HTTP answers in layers: StartResponse sets what each answer carries, Start adds the
 * headers of generated HTML, and Finish sets length and body last. BindResponse and StatusResponse
 * go through all three, so their length and HEAD handling agree.
 */
#include "dispatch/response_binding.h"

#include "values/gbk.h"

namespace zelvo {
namespace {

constexpr int kUnavailableRetrySeconds = 30;

HttpResponse Start(http::status status, const HttpRequest& request) {
  HttpResponse res = StartResponse(status, request);
  res.set(http::field::content_type, "text/html; charset=gb2312");
  res.set(http::field::cache_control, "private");
  return res;
}

void Finish(HttpResponse& res, AnswerBytes body, const HttpRequest& request) {
  // The length is taken before the move can empty body. A HEAD answer still states it, though the
  // body is left out.
  res.content_length(body.size());
  if (request.method() != http::verb::head) res.body() = std::move(body);
}

}  // namespace

HttpResponse StartResponse(http::status status, const HttpRequest& request) {
  HttpResponse res(status, request.version());
  res.set(http::field::server, "zelvo-serve");
  // Beast words the Connection field by the version set above: close is spelled out for 1.1,
  // keep-alive for 1.0.
  res.keep_alive(request.keep_alive());
  return res;
}

HttpResponse BindResponse(Response& response, const HttpRequest& request) {
  // A redirect overrides the page's status: 503 with a redirect goes out as 302, without
  // Retry-After.
  const bool redirect = response.redirect().has_value();
  const auto status = redirect ? http::status::found : static_cast<http::status>(response.status());
  HttpResponse res = Start(status, request);
  // The catalogue cannot be reached: a passing outage, worth asking again.
  if (status == http::status::service_unavailable) {
    res.set(http::field::retry_after, std::to_string(kUnavailableRetrySeconds));
  }
  for (const auto& [name, value] : response.cookies()) {
    // insert adds one field per cookie; set would keep just the last.
    res.insert(http::field::set_cookie,
               PercentEncodeGbk(name) + "=" + PercentEncodeGbk(value) + "; path=/; HttpOnly");
  }
  AnswerBytes body;
  if (redirect) {
    res.set(http::field::location, EncodeGbk(*response.redirect()));
    body = "<head><title>Object moved</title></head><body><h1>Object Moved</h1>"
           "This object may be found <a href=\"" + EncodeGbk(*response.redirect()) +
           "\">here</a>.</body>\r\n";
  } else {
    // Reached only without a redirect, so text written before one is not sent.
    body = response.TakeAnswer();
  }
  Finish(res, std::move(body), request);
  return res;
}

HttpResponse StatusResponse(http::status status, const HttpRequest& request) {
  HttpResponse res = Start(status, request);
  const std::string code = std::to_string(static_cast<unsigned>(status));
  // For 404 the title and heading read "404 Not Found".
  const std::string reason(http::obsolete_reason(status));
  Finish(res, "<html><head><title>" + code + " " + reason + "</title></head><body><h1>" + code +
                  " " + reason + "</h1></body></html>\r\n",
         request);
  return res;
}

}  // namespace zelvo
