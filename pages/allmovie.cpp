#include "pages/allmovie.h"

#include "chrome/header_band.h"
#include "platform/connection.h"
#include "platform/recordset_access.h"
#include "values/markup.h"

namespace zelvo {
namespace {

// A category's visible movies, newest first; "?" takes the category name.
constexpr std::string_view kCategoryMoviesQuery =
    "select articleid,title,typeid from learning where canlook<>3 and typeid=? "
    "order by articleid desc";

}  // namespace

void Class2::AspClassInit() {
  if (!Prologue()) return;
  Write(R"(
<html>
<link href="indeximg/DefaultSkin.css" type="text/css" rel="stylesheet">
<body topmargin="0" leftmargin="2" rightmargin="0" bottommargin="0"> 
)"_crlf);
  WriteHeaderBand(*this, var(v_rst), {[&] { return todays(); }, [&] { return gettipnum1(); }});

  Write(R"(<table width="1002" border="0" align="center" cellspacing="1" bgcolor="#C0C0C0" style="border-collapse: collapse" class="top_tdbgall">
  <tr>
    <td bgcolor="#EFEFEF">
    <table border="0" cellpadding="0" cellspacing="0" style="border-collapse: collapse" bordercolor="#111111" width="763" id="AutoNumber1" height="5">
      <tr>
        <td height="24"><br><span lang="zh-cn">&nbsp;共有电影：</span>(<font color="#FF0000">)"_crlf);
  Write([&] { return gettipnum1(); });
  Write(R"(</font>部) <span lang="zh-cn">今天更新</span>：(<font color="#FF0000">)");
  Write([&] { return todays(); });
  Write(R"(</font>部)</span></td>
      </tr>
      <tr>
        <td></td>
      </tr>
    </table>
       </center></div>
    <div align="center">
    <center>
    <table width="990" border="0" align="center" cellpadding="3" cellspacing="0" bordercolorlight="#FFFFFF" bordercolordark="#FFFFFF" style="border-collapse: collapse">
)"_crlf);

  // One row per category, with all its visible movies five to a line.
  Do([&] { var(v_rs) = server().CreateObject("ADODB.Recordset"); });
  Do([&] { var(v_sql) = "select type from type"; });
  Do([&] {
    recordset(v_rs).Open(var(v_sql).text(), var(common::v_conn), kOpenKeyset, kLockReadOnly);
  });
  Write(" ");
  while (While([&] { return !recordset(v_rs).Eof(); })) {
    Write(R"(
      <tr>
        <td width="71" height="20" valign="top"><p align="center">)"_crlf);
    Do([&] { var(v_typeid) = Field(var(v_rs), "type"); });
    Write([&] { return var(v_typeid); });
    Write(R"(</td>
        <td width="897" height="20">
        <table border="0" cellpadding="0" cellspacing="0" style="border-collapse: collapse" width="100%" id="AutoNumber1">
          <tr>
)"_crlf);
    Do([&] { var(v_rst) = server().CreateObject("ADODB.Recordset"); });
    Do([&] { var(v_sql) = kCategoryMoviesQuery; });
    Do([&] {
      recordset(v_rst).Open(var(v_sql).text(), var(common::v_conn), kOpenKeyset, kLockReadOnly,
                            {var(v_typeid)});
    });
    if (If([&] { return recordset(v_rst).Bof() && recordset(v_rst).Eof(); })) {
      Write("该栏目还没有影片");
    } else {
      Do([&] { var(v_row_count) = 1; });
      while (While([&] { return !recordset(v_rst).Eof(); })) {
        Write(R"(<td width="155"><a href="movie.asp?id=)");
        WriteField(var(v_rst), "articleid");
        Write(R"(" target="_blank">)");
        WriteField(var(v_rst), "title");
        Write("</a></td>\r\n");
        if (If([&] { return Equal(Mod(var(v_row_count), 5), 0); })) {
          Write(" </tr>\r\n          <tr>\r\n");
        }
        Do([&] { var(v_row_count) = Add(var(v_row_count), 1); });
        Do([&] { recordset(v_rst).MoveNext(); });
      }
    }
    Write(R"( </tr>
        </table>
        </td>
      </tr>)"_crlf);
    Do([&] { recordset(v_rs).MoveNext(); });
  }

  Do([&] { recordset(v_rs).Close(); });
  Do([&] { var(v_rs) = Nothing(); });
  Do([&] { recordset(v_rst).Close(); });
  Do([&] { var(v_rst) = Nothing(); });
  Do([&] { connection(common::v_conn).Close(); });
  Do([&] { var(common::v_conn) = Nothing(); });
  Write(R"(
 </table>
    </td>
  </tr>
</table>
      
      </td>
  </tr>
</table>

</body>
</html>
)"_crlf);
}

}  // namespace zelvo
