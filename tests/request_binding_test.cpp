// What a page sees of an HTTP request through its Request object.
#include "dispatch/request_binding.h"
#include "values/gbk.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

// Builds a POST as HTTP/1.1 (version 11). The body goes in before prepare_payload, which derives
// Content-Length from the body it finds; in the other order the length would describe an empty
// body.
HttpRequest Post(std::string target, std::string body,
                 std::string content_type = "application/x-www-form-urlencoded") {
  HttpRequest request(http::verb::post, target, 11);
  request.set(http::field::host, "127.0.0.1:8080");
  request.set(http::field::content_type, content_type);
  request.body() = std::move(body);
  request.prepare_payload();
  return request;
}

// Marks an Empty value visibly, so that a field that is absent can be told from one that is
// present with empty text, as with the cookies "absent" and "empty" below.
std::string Text(const Variant& value) { return value.is_empty() ? "<Empty>" : value.text(); }

TEST(RequestBindingTest, QueryAndFormArePercentDecodedAsGbk) {
  const auto request = BindRequest(
      Post("/search.asp?typeid=%B6%AF%D7%F7&page=2",
           "keyword=%C1%F5%B5%C2%BB%AA&typeid=%C8%AB%B2%BF&blank=a+b%20c"),
      Peer{});
  // The name typeid stands in both the query and the form with different values, so each
  // collection must answer from its own source. The bytes B6 AF D7 F7 are two GBK characters of
  // two bytes each.
  EXPECT_EQ(Text(request->QueryString("typeid")), "动作");
  EXPECT_EQ(Text(request->QueryString("page")), "2");
  EXPECT_EQ(Text(request->Form("keyword")), "刘德华");
  EXPECT_EQ(Text(request->Form("typeid")), "全部");
  // Both the plus sign and %20 become a blank.
  EXPECT_EQ(Text(request->Form("blank")), "a b c");
}

TEST(RequestBindingTest, BadBytesAreKeptAndShownAsUnreadable) {
  const auto request = BindRequest(Post("/search.asp?keyword=%FF%B6", ""), Peer{});
  // FF cannot lead a GBK character and B6 has no second byte after it. The decoded text must still
  // carry both bytes: percent encoding gives them back unchanged, while EncodeGbk writes each as a
  // reference to U+FFFD, which is 65533 in decimal.
  EXPECT_EQ(Text(request->Item("keyword")).find('?'), std::string::npos);
  EXPECT_EQ(PercentEncodeGbk(Text(request->Item("keyword"))), "%FF%B6");
  EXPECT_EQ(EncodeGbk(Text(request->Item("keyword"))), "&#65533;&#65533;");
}

TEST(RequestBindingTest, FormFieldsOnlyFromUrlEncodedPosts) {
  EXPECT_TRUE(BindRequest(Post("/search.asp", "keyword=x", "text/plain"), Peer{})
                  ->Form("keyword").is_empty());
  HttpRequest get(http::verb::get, "/search.asp", 11);
  get.body() = "keyword=x";
  EXPECT_TRUE(BindRequest(get, Peer{})->Form("keyword").is_empty());
  // A parameter after the media type does not keep the form from being read.
  EXPECT_EQ(Text(BindRequest(Post("/search.asp", "keyword=x",
                                  "application/x-www-form-urlencoded; charset=gb2312"),
                             Peer{})->Form("keyword")),
            "x");
}

TEST(RequestBindingTest, CookiesFromEveryCookieField) {
  HttpRequest request(http::verb::get, "/search.asp", 11);
  // insert adds a second field of the same name where set would replace the first, so the lookup
  // has to gather cookies from both.
  request.insert(http::field::cookie, "useridt=oker; id8=%B6%AF");
  request.insert(http::field::cookie, " other = \"quoted\" ;empty=");
  const auto bound = BindRequest(request, Peer{});
  EXPECT_EQ(Text(bound->Cookies("useridt")), "oker");
  // Cookie names are matched without regard to case, and values are percent-decoded as GBK. Blanks
  // around names and quotes around values are dropped.
  EXPECT_EQ(Text(bound->Cookies("ID8")), "动");
  EXPECT_EQ(Text(bound->Cookies("other")), "quoted");
  EXPECT_EQ(Text(bound->Cookies("empty")), "");
  EXPECT_TRUE(bound->Cookies("absent").is_empty());
}

TEST(RequestBindingTest, CombinedLookupTakesQueryThenFormThenCookiesThenServerVariables) {
  HttpRequest request = Post("/x.asp?a=query", "a=form&b=form&REMOTE_ADDR=form");
  request.set(http::field::cookie, "a=cookie; b=cookie; c=cookie");
  const auto bound = BindRequest(request, Peer{"10.1.2.3", "127.0.0.1", 8080});
  EXPECT_EQ(Text(bound->Item("a")), "query");
  EXPECT_EQ(Text(bound->Item("b")), "form");
  EXPECT_EQ(Text(bound->Item("c")), "cookie");
  EXPECT_EQ(Text(bound->Item("REMOTE_ADDR")), "form");
  EXPECT_EQ(Text(bound->Item("SERVER_PORT")), "8080");
  EXPECT_TRUE(bound->Item("d").is_empty());
}

TEST(RequestBindingTest, ServerVariables) {
  HttpRequest request(http::verb::get, "/search.asp?keyword=%B6%AF", 11);
  request.set(http::field::host, "127.0.0.1:8080");
  request.set(http::field::referer, "http://example.com/%B6%AF?q=1");
  request.set("X-Forwarded-For", "203.0.113.9");
  const auto bound = BindRequest(request, Peer{"10.1.2.3", "127.0.0.1", 8080});
  EXPECT_EQ(Text(bound->ServerVariables("REQUEST_METHOD")), "GET");
  // The query string and the referrer keep their percent signs, unlike the values read from
  // QueryString.
  EXPECT_EQ(Text(bound->ServerVariables("QUERY_STRING")), "keyword=%B6%AF");
  EXPECT_EQ(Text(bound->ServerVariables("SCRIPT_NAME")), "/search.asp");
  // The address is the peer's, even though X-Forwarded-For names another one.
  EXPECT_EQ(Text(bound->ServerVariables("REMOTE_ADDR")), "10.1.2.3");
  EXPECT_EQ(Text(bound->ServerVariables("SERVER_NAME")), "127.0.0.1");
  EXPECT_EQ(Text(bound->ServerVariables("HTTP_HOST")), "127.0.0.1:8080");
  EXPECT_EQ(Text(bound->ServerVariables("HTTP_REFERER")), "http://example.com/%B6%AF?q=1");
  // Other header fields are reached as HTTP_ plus the name with underscores for hyphens, in either
  // letter case; a field that was not sent gives Empty.
  EXPECT_EQ(Text(bound->ServerVariables("http_x_forwarded_for")), "203.0.113.9");
  EXPECT_TRUE(bound->ServerVariables("HTTP_COOKIE").is_empty());
}

}  // namespace
}  // namespace zelvo
