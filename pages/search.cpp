#include "pages/search.h"

#include "chrome/header_band.h"
#include "chrome/poster.h"
#include "platform/recordset_access.h"
#include "platform/request.h"
#include "platform/response.h"
#include "values/gbk.h"
#include "values/markup.h"

namespace zelvo {
namespace {

// The loop applies this limit, not the statements, which select every match.
constexpr int kMaxResults = 30;
// Serves both as the longest description shown whole and as the length of a shortened one.
constexpr int64_t kDescriptionLength = 2265;

// The statements of the two searches; the "?" takes the LIKE pattern
// '%' + text + '%', so a quote is just a character and wildcards still act.
constexpr std::string_view kTitleSearch =
    "select * from learning where title Like ? order by articleid";
constexpr std::string_view kActorSearch =
    "select * from learning where name Like ? order by articleid";

// Strips spaces from both ends and keeps inner ones: "  ab c " has its first other character at 2
// and its last at 5, so 4 characters, "ab c", remain. Only the space character counts, not tabs.
// Text made of spaces alone gives an empty string, which the page treats as no keyword.
std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void Class5::AspClassInit() {
  if (!Prologue()) return;
  Write("\r\n<html>\r\n");

  // A visitor's first search in a browser run records where they came from.
  // The table grows with every new visitor, so the recordset that takes the
  // new row reads none of the old ones.
  if (If([&] { return Equal(request().Cookies("useridt"), ""); })) {
    Do([&] { var(v_rst) = server().CreateObject("ADODB.Recordset"); });
    Do([&] {
      AsRecordset(var(v_rst)).Open("select * from comeform where 1=0", var(common::v_conn),
                                   kOpenKeyset, kLockOptimistic);
    });
    // From now on the cookie is not empty, so this visitor's later searches skip the whole block.
    Do([&] { response().SetCookie("useridt", "oker"); });
    // The new row exists only in the recordset until Update writes it, so both fields have to be
    // set in between.
    Do([&] { AsRecordset(var(v_rst)).AddNew(); });
    Do([&] {
      AsRecordset(var(v_rst)).SetField(
          "comeform", Variant(request().ServerVariables("HTTP_REFERER").text()));
    });
    Do([&] {
      // The user comes from the cookie id8; useridt is just the marker that the visit was
      // recorded.
      AsRecordset(var(v_rst)).SetField("userid", Variant(request().Cookies("id8").text()));
    });
    Do([&] { AsRecordset(var(v_rst)).Update(); });
  }

  Write(R"(

<head>
<meta http-equiv="Content-Language" content="zh-cn">
<meta name="GENERATOR" content="Microsoft FrontPage 5.0">
<meta name="ProgId" content="FrontPage.Editor.Document">
<meta http-equiv="Content-Type" content="text/html; charset=gb2312">
<link href="indeximg/DefaultSkin.css" type="text/css" rel="stylesheet">
<title>带有)"_crlf);
  // The keyword is repeated as the visitor typed it, before trimming, and encoded so that a "<" in
  // it shows as text instead of starting a tag.
  Write([&] { return Variant(HtmlEncode(request().Item("keyword").text())); });
  Write(R"(关键字的电影</title>
</head>

<body>
 
)"_crlf);

  WriteHeaderBand(*this, var(v_rst), {[&] { return todays(); }, [&] { return gettipnum1(); }});

  Write(R"( <table width="1002" border="0" align="center" cellpadding="0" cellspacing="0" class="top_tdbgall">
  <tr>
    <td>
    <table width="400" border="0" align="center" cellPadding="0" cellSpacing="0">
    <form style="MARGIN: 0px" name="form1" action="search.asp" method="post">
      <tr>
        <td align="middle" width="71" height="27"><p align="left"><input id="key" onFocus="this.value=''" size="27" value="关键字搜索" name="keyword"></td>
        <td align="middle" width="71" height="27"><select class="smallSel" size="1" name="typeid">
        <option value="片名" selected>按影片名称</option>
        <option value="演员">按主要演员</option>
        </select></td>
        <td align="middle" width="71" height="27"><input type="image" src="indeximg/voteView.gif" border="0" name="imageField" target="_blank" width="52" height="18"></td>
      </tr>
    </form>
    </table>
)"_crlf);

  Do([&] { var(v_Name) = TrimBlanks(request().Item("keyword").text()); });
  // Only the exact value 片名 searches titles; a different or missing typeid falls to the actor
  // search.
  if (If([&] { return Equal(request().Item("typeid"), "片名"); })) {
    Do([&] { var(v_sql) = kTitleSearch; });
  } else {
    Do([&] { var(v_sql) = kActorSearch; });
  }
  // Makes a new recordset on each call, so the second call does not meet one that is already open.
  // The keyword "abc" is bound as "%abc%" and matches anywhere in the column.
  const auto open_search = [&] {
    Do([&] { var(v_rs) = server().CreateObject("ADODB.Recordset"); });
    Do([&] {
      AsRecordset(var(v_rs)).Open(var(v_sql).text(), var(common::v_conn), kOpenKeyset,
                                  kLockReadOnly, {Variant("%" + var(v_Name).text() + "%")});
    });
  };
  open_search();

  // Tests the trimmed keyword, so one of spaces alone ends here too. Its pattern was "%%", which
  // would match every row with a text in that column, and this exit keeps those rows off the page.
  if (If([&] { return Equal(var(v_Name), ""); })) {
    Write(R"html(<font color="#FF5050">查找字符不能为空串，请重输入查找的信息<a href="javascript:history.go(-1)">返回重查</a></font>)html");
    EndPage();
    return;
  }
  if (If([&] { return AsRecordset(var(v_rs)).Eof(); })) {
    Write(R"html(<table align="center"><tr><td><font color="#FF5050">没有你要查找的信息<a href="javascript:history.go(-1)">返回重查</a></font></td></tr></table>)html");
    EndPage();
    return;
  }

  open_search();
  Write("\r\n ");
  const auto field = [&](std::string_view name) {
    WriteField(var(v_rs), name);
  };
  Do([&] { var(v_i) = 0; });
  while (While([&] { return !AsRecordset(var(v_rs)).Eof(); })) {
    Write(R"( <table width="1002" height="50" border="0" align="center" cellPadding="0" cellSpacing="0" bordercolor="#111111" style="border-collapse: collapse">
  <tr>
    <td vAlign="top" width="462" bgColor="#ffffff" height="50">
    <table width="1002" cellSpacing="0" cellPadding="0" border="0" align="center">
      <tr>
        <td height="30" width="513">影片名称：<a target="_self" href="movie.asp?id=)"_crlf);
    field("articleid");
    Write(R"("><font color="#FF0000"><b>)");
    field("title");
    Write(R"(</b></font></a>&nbsp;&nbsp;&nbsp;&nbsp;添加日期： )");
    field("dateandtime");
    Write(R"(</td>
      </tr>
    </table>
    <table width="1002" cellSpacing="0" cellPadding="0" border="0" align="center">
      <tr>
        <td width="179" rowspan="2" valign="top"><a target="_self" href="movie.asp?id=)"_crlf);
    field("articleid");
    Write(R"(">)");
    WritePosterImage(*this, var(v_rs));
    Write(R"(</a></td>
        <td width="60" rowspan="2">&nbsp;</td>
        <td width="100%" height="20"><font color="#005D29">剧情简介：</font></td>
      </tr>
      <tr>
        <td valign="top"><font color="#666666">)"_crlf);
    // The description of this movie alone: a Null or unreadable one
    // writes nothing, never the previous result's.
    Do([&] { var(v_content) = Variant(); });
    Do([&] { var(v_content) = Field(var(v_rs), "content"); });
    if (If([&] { return Greater(Len(var(v_content)), kDescriptionLength); })) {
      Do([&] { var(v_content) = Concat(Left(var(v_content), kDescriptionLength), "……"); });
    }
    Do([&] { var(v_content) = Replace(var(v_content), "<p>", ""); });
    Write([&] { return var(v_content); });
    Write(R"(</font></td>
      </tr>
    </table>
    </td>
    <td width="4" height="50">　</td>
  </tr>
</table>
<table width="100%" height="1" cellSpacing="0" cellPadding="0" border="0">
  <tr>
    <td height="1" background="indeximg/bg_c.gif"></td>
  </tr>
</table>
)"_crlf);
    Do([&] { var(v_i) = Add(var(v_i), 1); });
    // The count has already been raised for the movie just written, so the loop ends right after
    // the 30th, without stepping to a 31st.
    if (If([&] { return GreaterEqual(var(v_i), kMaxResults); })) break;
    Do([&] { AsRecordset(var(v_rs)).MoveNext(); });
  }

  // Both ways out of the loop arrive here, while the two message exits above return without these
  // closing tags.
  Write(R"(

    </td>
  </tr>
</table>
</body>
</html>
)"_crlf);
}

}  // namespace zelvo
