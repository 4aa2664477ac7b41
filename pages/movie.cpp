#include "pages/movie.h"

#include <string>

#include "chrome/ad_slots.h"
#include "chrome/header_band.h"
#include "chrome/poster.h"
#include "chrome/sidebar.h"
#include "host/component_settings.h"
#include "host/request_integer.h"
#include "platform/recordset_access.h"
#include "platform/response.h"
#include "values/markup.h"

namespace zelvo {
namespace {

// One row of the movie's data table: the label, then the value cell, whose
// content the caller writes between the two calls.
void OpenDataRow(PageObject& page, std::string_view label) {
  page.Write(R"(            <tr>
              <td align="center" bgcolor="#FFFFFF">)"_crlf);
  page.Write(label);
  // The full-width space comes ahead of whatever the caller writes, so the cell has content even
  // when the value is missing.
  page.Write(R"(</td>
              <td width="83%" bgcolor="#FFFFFF">　)"_crlf);
}

// Ends the cell and row that OpenDataRow leaves open. The calls must come in pairs, or the next
// row would be nested inside this cell.
void CloseDataRow(PageObject& page) { page.Write("</td>\r\n            </tr>\r\n"); }

}  // namespace

void Class1::AspClassInit() {
  if (!Prologue("<html>\r\n")) return;
  Write("\r\n");

  // Only an integer id goes on; its digits are what the statements and the
  // episode links carry.
  Do([&] { var(v_articleid) = request().Item("id"); });
  const std::optional<int32_t> id = RequestInteger(var(v_articleid));
  if (!id) {
    RedirectPage("error.htm");
    return;
  }
  var(v_articleid) = Variant(int64_t{*id});
  const std::string digits = std::to_string(*id);

  // Count the visit first, so that the hits shown include it.
  Do([&] { var(v_sql) = "update learning set hits=hits+1 where articleID=" + digits; });
  Do([&] { var(v_rsy) = server().CreateObject("ADODB.Recordset"); });
  Do([&] {
    AsRecordset(var(v_rsy)).Open(var(v_sql).text(), var(common::v_conn), kOpenKeyset,
                                 kLockOptimistic);
  });
  Do([&] { var(v_sql) = "select * from learning where articleid=" + digits; });
  Do([&] {
    AsRecordset(var(v_rsy)).Open(var(v_sql).text(), var(common::v_conn), kOpenKeyset,
                                 kLockReadOnly);
  });
  // A number that names no movie: the page is still written in full, and
  // its answer says that the movie is not there.
  Do([&] {
    if (AsRecordset(var(v_rsy)).Eof()) response().SetStatus(kNotFoundStatus);
  });
  Do([&] { var(v_title) = Field(var(v_rsy), "title"); });
  Do([&] { var(v_ittype) = Field(var(v_rsy), "typeid"); });
  Do([&] { var(v_canlook) = Field(var(v_rsy), "canlook"); });

  const auto title = [&] { Write([&] { return var(v_title); }); };
  const auto movie_field = [&](std::string_view name) {
    WriteField(var(v_rsy), name);
  };

  Write(R"(

<head>
<meta http-equiv="Content-Language" content="zh-cn">
<title>)"_crlf);
  title();
  Write(R"(</title>
<meta http-equiv="Content-Type" content="text/html; charset=gb2312">
<meta content=")"_crlf);
  title();
  Write(R"(" name="keywords">
<meta content=")"_crlf);
  title();
  Write(R"(" name="description">
<link href="indeximg/DefaultSkin.css" type="text/css" rel="stylesheet">
<meta content="Microsoft FrontPage 6.0" name="GENERATOR">
<meta content="FrontPage.Editor.Document" name="ProgId">
</head>

<body>
 
)"_crlf);

  // The two counts are passed as callables, so their queries run when the header band asks for
  // them, not here.
  WriteHeaderBand(*this, var(v_rst), {[&] { return todays(); }, [&] { return gettipnum1(); }});

  Write(R"( <table class="top_tdbgall" width="1002" border="0" align="center" cellPadding="0" cellSpacing="0">
  <tr>
    <td vAlign="top" width="239">
)"_crlf);
  // The hot list of the movie's own category; a movie that could not be
  // read filters on an empty category name.
  const Variant category = var(v_ittype).is_empty() ? Variant("") : var(v_ittype);
  // The category is the query's one parameter, 30 is the row limit, and the empty braces are the
  // empty text, which turns the emptiness test off.
  WriteSidebarTable(*this, var(v_rst), var(v_i),
                    HotList{std::string(kCategoryHotQuery), {category}, 30, {}, kCategoryHotListHeading});
  Write(R"(    </td>
    <td vAlign="top" width="676">
    <table width="761" cellPadding="0" cellSpacing="0" border="0" style="border-collapse: collapse" bordercolor="#111111" background="indeximg/m2.gif" height="252">
      <tr>
        <td width="761" height="39" valign="middle" background="indeximg/m1.gif">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; 影片名称：)"_crlf);
  title();
  Write(R"(<font color="#ff0000">免费观看</font></td>
      </tr>
      <tr>
        <td align="center" height="196" valign="top" width="100%">
        <table id="AutoNumber1" width="96%" cellpadding="0" cellspacing="9" style="border-collapse: collapse" bordercolor="#111111">
          <tr>
            <td>
            <table width="100%" cellspacing="1" bgcolor="#CCCCCC">
              <tr>
                <td bgcolor="#FFFFFF">)"_crlf);
  WritePosterImage(*this, var(v_rsy));
  Write(R"(</td>
              </tr>
            </table>
            </td>
            <td width="80%">
            <table id="AutoNumber2" width="100%" height="260" cellspacing="1" bgcolor="#CCCCCC" style="border-collapse: collapse">
)"_crlf);

  OpenDataRow(*this, "影片名称：");
  Write(R"(<font color="#ff0000">)");
  title();
  Write("</font>");
  CloseDataRow(*this);

  OpenDataRow(*this, "主要演员：");
  movie_field("name");
  CloseDataRow(*this);

  OpenDataRow(*this, "影片分类：");
  Write([&] { return var(v_ittype); });
  CloseDataRow(*this);

  OpenDataRow(*this, "影片级别：");
  // The codes 1, 3 and 0 each have a label; another value, such as 2, leaves the cell with its
  // leading space only. Code 3 is the level that the paged listings filter out, but this page
  // still shows such a movie when asked for its id.
  if (If([&] { return Equal(Field(var(v_rsy), "canlook"), 1); })) {
    Write("普通电影");
  } else if (If([&] { return Equal(Field(var(v_rsy), "canlook"), 3); })) {
    Write("黄金电影");
  } else if (If([&] { return Equal(Field(var(v_rsy), "canlook"), 0); })) {
    Write("免费电影");
  }
  CloseDataRow(*this);

  OpenDataRow(*this, "出产地区：");
  movie_field("where");
  Write("地区");
  CloseDataRow(*this);

  OpenDataRow(*this, "影片长度：");
  movie_field("howlong");
  Write("分钟");
  CloseDataRow(*this);

  OpenDataRow(*this, "推荐级别：");
  Write(R"(<img border="0" src="img/)");
  // The field's value becomes the start of the image's file name: a softlevel of 4 gives
  // img/4STAR.GIF, so each level in use needs an image of that name.
  movie_field("softlevel");
  Write(R"(STAR.GIF">)");
  CloseDataRow(*this);

  OpenDataRow(*this, "播放软件：");
  // Text compares exactly: "RM" is no known player.
  const auto movietype_is = [&](std::string_view code) {
    return If([&] { return Equal(Field(var(v_rsy), "movietype"), code); });
  };
  // A code that matches none of the three leaves the cell without an icon.
  if (movietype_is("rm")) {
    Write(R"(<img src="IMG/real.gif" border="0" width="16" height="16">)");
  } else if (movietype_is("md")) {
    Write(R"(<img src="IMG/media.gif" border="0" width="16" height="16">)");
  } else if (movietype_is("mov")) {
    Write(R"(<img src="IMG/lookmov.gif" border="0" width="18" height="17">)");
  }
  CloseDataRow(*this);

  OpenDataRow(*this, "观看次数：");
  movie_field("hits");
  CloseDataRow(*this);

  OpenDataRow(*this, "更新时间：");
  movie_field("dateandtime");
  CloseDataRow(*this);

  Write(R"(            </table>
            </td>
          </tr>
          <tr>
            <td width="100%" colspan="2">
            <table width="100%" border="0" cellspacing="0" cellpadding="0">
              <tr>
                <td height="36"><b><font color="#FF0000">注意：</font></b>第一次观看本站电影必须下载安装P2P控件，控件大小：308K<b><a href=")"_crlf);
  // The address and the file name are joined with nothing between them, so the siteurl setting has
  // to end in a slash.
  Write([&] { return Variant(CurrentSettings().siteurl); });
  Write(R"(BoBo_ActiveX_V2.exe"><font color="#008000">点击下载</font></a></b></td>
              </tr>
            </table>
)"_crlf);
  WriteAdSlots(*this, {R"(<table width="100%" border="0" cellspacing="0" cellpadding="0">)",
                       "movie_", 10});
  Write(R"(<table id="AutoNumber3" width="100%" border="0" cellpadding="0" cellspacing="0" style="border-collapse: collapse" bordercolor="#111111">
              <tr>
                <td width="89"><img border="0" src="indeximg/online.gif" title="在线观看" width="82" height="23"></td>
                <td width="624">)"_crlf);

  // The episode links, opening the player in the window "lookmovie".
  const auto episode_link = [&](const auto& text) {
    Write(R"(<a href="look.asp?id1=)");
    Write(digits);
    Write("&id2=");
    WriteField(var(v_rsyurl), "id");
    Write(R"(" target="lookmovie">)");
    text();
    Write("</a>\r\n");
    Do([&] { AsRecordset(var(v_rsyurl)).MoveNext(); });
  };
  const auto label = [&](std::string_view text) { return [this, text] { Write(text); }; };
  if (If([&] { return Equal(Field(var(v_rsy), "onlinelook"), 1); })) {
    Do([&] { var(v_rsyurl) = server().CreateObject("ADODB.Recordset"); });
    Do([&] {
      AsRecordset(var(v_rsyurl)).Open("select * from movieurl where nameid=?",
                                      var(common::v_conn), kOpenKeyset, kLockReadOnly,
                                      {Variant(digits)});
    });
    if (If([&] { return AsRecordset(var(v_rsyurl)).Eof(); })) {
      Write("没有提供在线观看");
    } else {
      Do([&] { var(v_no) = AsRecordset(var(v_rsyurl)).RecordCount(); });
      if (If([&] { return Equal(var(v_no), 1); })) {
        episode_link(title);
      } else if (If([&] { return Equal(var(v_no), 2); })) {
        episode_link(label("上集"));
        episode_link(label("下集"));
      } else if (If([&] { return Equal(var(v_no), 3); })) {
        episode_link(label("上集"));
        episode_link(label("中集"));
        episode_link(label("下集"));
      } else {
        Do([&] { var(v_c) = 1; });
        while (While([&] { return LessEqual(var(v_c), var(v_no)); })) {
          episode_link([&] {
            Write("[");
            Write([&] { return var(v_c); });
            Write("集]");
          });
          Do([&] { var(v_c) = Add(var(v_c), 1); });
        }
      }
    }
    Do([&] { AsRecordset(var(v_rsyurl)).Close(); });
  } else {
    Write("不提供在线观看");
  }

  Write(R"(</td>
              </tr>
            </table>
            </td>
          </tr>
          <tr>
            <td width="100%" colspan="2"><b><font color="#FF6600">影片简介：</font></b><br> )"_crlf);
  movie_field("content");
  Write(R"(</td>
          </tr>
        </table>
        </td>
      </tr>
      <tr>
        <td width="614" height="17"><img border="0" src="indeximg/m3.gif" width="761" height="17"></td>
      </tr>
    </table>
    </td>
  </tr>
</table>
</html>
)"_crlf);
}

}  // namespace zelvo
