// How a page's ended Response goes out as HTTP.
#include "dispatch/response_binding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "values/gbk.h"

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
  EXPECT_EQ(res.body().Flat(), "<p>\xD3\xB0\xC6\xAC &#x1F600; &#128512;</p>");
  EXPECT_EQ(res[http::field::content_length], std::to_string(res.body().Flat().size()));
}

// A response made for sending converts its text in pieces as it is written:
// the bytes must be those of the whole text converted at once, wherever the
// pieces fall (within a run of Chinese text, a character GBK lacks, a
// character whose bytes came in two writes, a stray byte, text written
// already in GBK, whose second bytes may be ASCII ones).
TEST(ResponseBindingTest, LongBodyConvertedInPiecesIsTheWholeTextConverted) {
  struct Piece {
    std::string text;
    bool in_gbk;  // written with WriteGbk, as EncodeGbk(text)
  };
  const std::vector<Piece> writes = {{"<li>影片名称", false}, {"😀", false}, {"\xE4\xB8", false},
                                     {"\xAD</li>\n", false}, {"\xFF", false}, {"丂第2页", true},
                                     {"动作片动作片", false}, {"<b>丂</b>", true}, {"a", false}};
  size_t cycle = 0;
  for (const Piece& write : writes) cycle += write.text.size();
  // A lead of every length up to one round of the writes lets a piece end
  // after each of them.
  for (size_t lead = 0; lead <= cycle; ++lead) {
    Response pieces(BodyForm::kGbk);
    std::string text(lead, 'x');
    pieces.Write(std::string_view(text));
    for (size_t i = 0; text.size() < (size_t{1} << 20); ++i) {
      const Piece& write = writes[i % writes.size()];
      if (write.in_gbk) {
        pieces.WriteGbk(EncodeGbk(write.text));
      } else {
        pieces.Write(std::string_view(write.text));
      }
      text += write.text;
    }
    ASSERT_LT(pieces.body().size(), text.size()) << "converted while written";
    const std::string whole = EncodeGbk(text);
    const HttpResponse res = BindResponse(pieces, Get());
    ASSERT_TRUE(res.body().Flat() == whole) << "with a lead of " << lead;
  }
}

// Text written already in GBK, and shared bytes, keep their place among
// the text around them, in either form, and whether the text before was
// converted yet or not. The form for sending holds the shared bytes as
// they are, not a copy.
TEST(ResponseBindingTest, TextAlreadyInGbkKeepsItsPlace) {
  const std::string menu_text = std::string(SharedBytes::kFileBytes, 'm') + "第3页";
  const auto menu = std::make_shared<const SharedBytes>(EncodeGbk(menu_text));
  const auto small = std::make_shared<const SharedBytes>(EncodeGbk("<option>第4页</option>"));
  for (const BodyForm form : {BodyForm::kText, BodyForm::kGbk}) {
    for (const size_t lead : {size_t{0}, size_t{300} << 10}) {
      Response response(form);
      const std::string before = std::string(lead, 'x') + "影片";
      response.Write(std::string_view(before));
      response.WriteGbk(EncodeGbk("<option>第2页</option>"));
      response.WriteShared(menu);
      response.Write(std::string_view("名称"));
      response.WriteShared(small);
      const HttpResponse res = BindResponse(response, Get());
      EXPECT_TRUE(res.body().Flat() ==
                  EncodeGbk(before + "<option>第2页</option>" + menu_text + "名称" +
                            "<option>第4页</option>"))
          << "form " << static_cast<int>(form) << ", lead " << lead;
      EXPECT_EQ(res[http::field::content_length], std::to_string(res.body().size()));
      std::vector<const SharedBytes*> held;
      for (const AnswerBytes::Piece& piece : res.body().Pieces()) {
        if (piece.shared) held.push_back(piece.shared);
      }
      const std::vector<const SharedBytes*> expected = {menu.get(), small.get()};
      EXPECT_EQ(held, form == BodyForm::kGbk ? expected : std::vector<const SharedBytes*>{});
    }
  }
}

TEST(ResponseBindingTest, RedirectAfterConvertedPiecesSendsNoPageText) {
  Response response(BodyForm::kGbk);
  for (int i = 0; i < 100000; ++i) response.Write(std::string_view("<p>影片</p>"));
  response.WriteShared(std::make_shared<const SharedBytes>(EncodeGbk("<p>影片</p>")));
  response.Redirect("movie.asp?id=1");
  EXPECT_EQ(BindResponse(response, Get()).body().Flat().find("\xD3\xB0"), std::string::npos);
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
  EXPECT_EQ(res.body().Flat().find("written"), std::string::npos);
  EXPECT_NE(res.body().Flat().find("href=\"error.htm\""), std::string::npos);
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
  EXPECT_NE(res.body().Flat().find("404 Not Found"), std::string::npos);
}

}  // namespace
}  // namespace zelvo
