// The newest list: the six newest visible movies, each with a small poster,
// its title cut to 7 characters and its description cut to 28, a cut text
// ending in "…".
#include "chrome/poster.h"
#include "pages/default.h"
#include "platform/recordset_access.h"
#include "platform/server_object.h"
#include "values/markup.h"

namespace zelvo {

void Class6::WriteNewestList() {
  Variant& rst = var(v_rst);
  Write(R"(<tr>
<td valign="top" align="middle" width="207" height="100"><!null>
<table id="AutoNumber1" style="border-collapse: collapse" bordercolor="#111111" cellspacing="0" cellpadding="0" width="200" border="0">
  <tr>
    <td height="2"></td>
  </tr>
  <tr>
    <td width="135" height="16">
    <table id="AutoNumber2" style="border-collapse: collapse" height="80" cellpadding="0" width="207" border="0">)"_crlf);
  Do([&] {
    var(v_sql) =
        "select top 6 articleid,domurl,title,content from learning  where canlook<>3 order by "
        "articleid desc";
  });
  Do([&] { rst = server().CreateObject("ADODB.Recordset"); });
  Do([&] { AsRecordset(rst).Open(var(v_sql).text(), var(v_conn), kOpenKeyset, kLockReadOnly); });
  if (If([&] { return AsRecordset(rst).Bof() && AsRecordset(rst).Eof(); })) {
    Write("<p align='center'> 该类型目前还没有任何推荐电影</p>");
  } else {
    while (While([&] { return !AsRecordset(rst).Eof(); })) {
      Write(R"(
      <tr>
        <td width="4" rowspan="3"></td>
        <td align="middle" width="80" height="80" rowspan="2" background="indeximg/tm_top_bg.gif"><a href="movie.asp?id=)"_crlf);
      WriteField(rst, "articleid");
      Write(R"(" target="_blank"><img src=")");
      WritePosterAddress(*this, rst);
      Write(R"(" alt=")");
      WriteField(rst, "title");
      Write(R"(" width="72" height="72" border="0"></a></td>
        <td width="127" height="20">·<a href="movie.asp?id=)"_crlf);
      WriteField(rst, "articleid");
      Write(R"(" target="_blank"><b>)");
      Do([&] { var(v_title) = Field(rst, "title"); });
      if (If([&] { return Greater(Len(var(v_title)), 7); })) {
        Do([&] { var(v_title) = Concat(Left(var(v_title), 7), "…"); });
      }
      Write([&] { return var(v_title); });
      Write(R"(</b></a></td>
      </tr>
      <tr>
        <td valign="top" width="121" height="60"><font color="#555555" style="font-size: 12px">)"_crlf);
      Do([&] { var(v_content) = Field(rst, "content"); });
      if (If([&] { return Greater(Len(var(v_content)), 28); })) {
        Do([&] { var(v_content) = Concat(Left(var(v_content), 28), "…"); });
      }
      Write([&] { return var(v_content); });
      Write(R"(</font></td>
      </tr>
      <tr>
        <td align="middle" width="201" colspan="2" height="3"><img src="indeximg/tm_line2.gif" width="207" height="1" border="0"></td>
      </tr>)"_crlf);
      Do([&] { AsRecordset(rst).MoveNext(); });
    }
  }
  Write(R"(
    </table>
    </td>
  </tr>
</table>
<!null></td>
</tr>
<tr>
  <td height="2"></td>
</tr>
)"_crlf);
}

}  // namespace zelvo
