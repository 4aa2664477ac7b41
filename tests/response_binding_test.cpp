// How a page's ended Response goes out as HTTP.
#include "dispatch/response_binding.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

HttpRequest Get(http::verb verb = http::verb::get, unsigned version = 11) {
  HttpRequest request(verb, "/search.asp", version);
  request.set(http::field::host, "127.0.0.1");
  return request;
}

TEST(ResponseBindingTest, BodyLeavesInGbk) {
  Response response;
  response.Write(std::string_view("<p>影片 &#x1F600; 😀</p>"));
  const HttpResponse res = BindResponse(response, Get());
  EXPECT_EQ(res.result(), http::status::ok);
  EXPECT_EQ(res[http::field::content_type], "text/html; charset=gb2312");
  EXPECT_EQ(res.body(), "<p>\xD3\xB0\xC6\xAC &#x1F600; &#128512;</p>");
  EXPECT_EQ(res[http::field::content_length], std::to_string(res.body().size()));
}

TEST(ResponseBindingTest, CookieBecomesSetCookie) {
  Response response;
  response.SetCookie("useridt", "oker");
  response.SetCookie("id8", "动作");
  response.Write(std::string_view("x"));
  const HttpResponse res = BindResponse(response, Get());
  std::vector<std::string> cookies;
  for (const auto& field : res) {
    if (field.name() == http::field::set_cookie) cookies.emplace_back(field.value());
  }
  EXPECT_EQ(cookies, (std::vector<std::string>{"useridt=oker; path=/; HttpOnly",
                                               "id8=%B6%AF%D7%F7; path=/; HttpOnly"}));
}

TEST(ResponseBindingTest, RedirectIs302WithLocationAndNoPageText) {
  Response response;
  response.Write(std::string_view("written before"));
  response.SetCookie("useridt", "oker");
  response.Redirect("error.htm");
  response.Write(std::string_view("written after"));
  const HttpResponse res = BindResponse(response, Get());
  EXPECT_EQ(res.result(), http::status::found);
  EXPECT_EQ(res[http::field::location], "error.htm");
  EXPECT_EQ(res.body().find("written"), std::string::npos);
  EXPECT_NE(res.body().find("href=\"error.htm\""), std::string::npos);
  EXPECT_EQ(res.count(http::field::set_cookie), 1u);
}

TEST(ResponseBindingTest, HeadGetsTheLengthButNoBody) {
  Response response;
  response.Write(std::string_view("0123456789"));
  const HttpResponse res = BindResponse(response, Get(http::verb::head));
  EXPECT_EQ(res[http::field::content_length], "10");
  EXPECT_TRUE(res.body().empty());
}

TEST(ResponseBindingTest, KeepsTheConnectionAsTheRequestAsked) {
  Response response;
  EXPECT_TRUE(BindResponse(response, Get()).keep_alive());
  EXPECT_FALSE(BindResponse(response, Get(http::verb::get, 10)).keep_alive());
  HttpRequest close = Get();
  close.keep_alive(false);
  EXPECT_FALSE(BindResponse(response, close).keep_alive());
}

TEST(ResponseBindingTest, StatusResponseNamesTheStatus) {
  const HttpResponse res = StatusResponse(http::status::not_found, Get());
  EXPECT_EQ(res.result(), http::status::not_found);
  EXPECT_NE(res.body().find("404 Not Found"), std::string::npos);
}

}  // namespace
}  // namespace zelvo
