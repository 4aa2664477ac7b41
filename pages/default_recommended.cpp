// The recommended strip: up to eight recommended visible movies, newest
// first, as posters captioned with the first 11 characters of the title.
// Four items make a row; the row is closed after every fourth item, and
// the next item's cell begins the next row without a row tag of its own.
#include "chrome/poster.h"
#include "pages/default.h"
#include "platform/recordset_access.h"
#include "platform/server_object.h"
#include "values/markup.h"

namespace zelvo {

void Class6::WriteRecommendedStrip() {
  Variant& rst = var(v_rst);
  Write("  <tr>\r\n    ");
  Do([&] { rst = server().CreateObject("ADODB.Recordset"); });
  Do([&] {
    var(v_sql) =
        "select top 8 articleid,title,domurl,typeid,dateandtime,best from learning  where best=1 "
        "and canlook<>3 order by articleid desc";
  });
  Do([&] { AsRecordset(rst).Open(var(v_sql).text(), var(v_conn), kOpenKeyset, kLockReadOnly); });
  // No rows (or a failing test) shows nothing in the strip.
  const bool no_rows = If([&] { return AsRecordset(rst).Bof() && AsRecordset(rst).Eof(); });
  if (!no_rows) {
    Do([&] { var(v_row_count1) = 1; });
    while (While([&] { return !AsRecordset(rst).Eof(); })) {
      Write(R"(
<td align="center">
<table border="0" align="center" cellpadding="0" cellspacing="0" style="border-collapse: collapse" bordercolor="#CCCCCC" id="AutoNumber2">
  <tr>
    <td>
    <table cellSpacing="0" cellPadding="1" bgColor="#cccccc" border="0">
      <tr>
        <td align="center"><a href="movie.asp?id=)"_crlf);
      WriteField(rst, "articleid");
      Write("\" target=\"_blank\">\r\n<img src=\"");
      WritePosterAddress(*this, rst);
      Write("\" alt=\"");
      WriteField(rst, "title");
      Write(R"(" width="115" height="141" border="0"></a></td>
      </tr>
    </table>
    </td>
  </tr>
  <tr>
    <td align="center"><a href="movie.asp?id=)"_crlf);
      WriteField(rst, "articleid");
      Write("\" target=\"_blank\">");
      Write([&] { return Left(Field(rst, "title"), 11); });
      Write(R"(</a></td>
  </tr>
</table>
</td>)"_crlf);
      Write("    ");
      if (If([&] { return Equal(Mod(var(v_row_count1), 4), 0); })) {
        Write("\r\n  </tr>\r\n  ");
      }
      Do([&] { var(v_row_count1) = Add(var(v_row_count1), 1); });
      Do([&] { AsRecordset(rst).MoveNext(); });
    }
  }
  Write("\r\n");
}

}  // namespace zelvo
