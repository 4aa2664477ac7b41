// The category panorama: one cell per category of table `type`, two to a
// row, each with the category's newest visible poster and its six newest
// titles (hidden ones included), cut to 11 characters. A poster without an
// address shows the placeholder, as elsewhere, rather than the bare site
// address, which a browser would fetch as an image. The category name
// reaches both queries as a bound parameter. `rst` walks the categories
// and stays open; `rs2` is opened and closed for every query.
#include "chrome/poster.h"
#include "pages/default.h"
#include "platform/recordset_access.h"
#include "platform/server_object.h"
#include "values/markup.h"

namespace zelvo {
namespace {

// The start of the table of one category, up to its heading's font.
constexpr std::string_view kCategoryTableStart =
    R"(<table border="0" cellpadding="0" cellspacing="0" width="100%"><tr><td colspan="2" height="20"><font size="2">)";

}  // namespace

void Class6::WriteCategoryPanorama() {
  Variant& rst = var(v_rst);
  Write(R"(        <table cellSpacing="0" cellPadding="0" width="532" background="indeximg/ad_zhssbg.gif" border="0">
          <tr>
            <td><img src="indeximg/ad_dyzl.gif" width="532" height="36"></td>
          </tr>
          <tr>
            <td align="middle" valign="top">
            <div align="center">
            <table style="border-collapse: collapse" borderColor="#111111" cellSpacing="0" cellPadding="0" width="514" border="0">
              <tr>
                <td width="514" height="1"><img src="indeximg/tm_line3.gif" width="514" height="1" border="0"></td>
              </tr>
              <tr>
                <td valign="top">
                <table border="0" cellspacing="0" width="100%" cellpadding="0" height="107">
                  <tr>
                    <td width="100%" height="64">)"_crlf);
  Do([&] { rst = server().CreateObject("ADODB.Recordset"); });
  Do([&] { AsRecordset(rst).Open("select * from type", var(v_conn), kOpenStatic, kLockOptimistic); });
  Do([&] { var(v_rs2) = server().CreateObject("ADODB.Recordset"); });
  if (If([&] { return AsRecordset(rst).Eof(); })) {
    Write("没有栏目：");
  } else {
    Write("\r\n<table width=\"510\" cellpadding=\"0\" cellspacing=\"0\">");
    while (While([&] { return !AsRecordset(rst).Eof(); })) {
      Write("\r\n<tr>\r\n<td align=\"center\" width=\"272\">");
      Write(kCategoryTableStart);
      if (If([&] { return !AsRecordset(rst).Eof(); })) {
        WriteCategoryBlock("98");
        Write("\r\n</table>");
        Do([&] { AsRecordset(rst).MoveNext(); });
      }
      Write(" </center></td>\r\n");
      Write("<td align=\"center\" width=\"2\">　</td>\r\n");
      Write("<td align=\"center\" valign=\"top\" width=\"272\">");
      Write(kCategoryTableStart);
      if (If([&] { return !AsRecordset(rst).Eof(); })) {
        WriteCategoryBlock("90");
        Do([&] { AsRecordset(rst).MoveNext(); });
      }
      Write("\r\n</table></td>\r\n</tr>");
    }
  }
  Write(R"(
</table>
                    </td>
                  </tr>
                </table>
                </td>
              </tr>
            </table>
            </div>
            </td>
          </tr>
          <tr>
            <td><img src="indeximg/ad_zhssb.gif" width="532" height="8"></td>
          </tr>
        </table>
)"_crlf);
}

void Class6::WriteCategoryBlock(std::string_view poster_cell_width) {
  const Variant& rst = var(v_rst);
  Variant& rs2 = var(v_rs2);
  Write("&nbsp;&nbsp;</font>");
  WriteField(rst, "type");
  Write("</td></tr>\r\n<tr>\r\n<td width=\"");
  Write(poster_cell_width);
  Write(R"(" valign="top">
<table cellSpacing="1" cellPadding="3" bgColor="#cccccc" border="0"><tr><td width="90" height="107" bgColor="#ffffff">)"_crlf);
  Do([&] {
    var(v_sql) =
        "select top 1 articleid,domurl,title from learning where typeid=? and canlook<>3 order by "
        "articleid desc";
  });
  Do([&] {
    AsRecordset(rs2).Open(var(v_sql).text(), var(v_conn), kOpenKeyset, kLockReadOnly,
                          {Field(rst, "type")});
  });
  while (While([&] { return !AsRecordset(rs2).Eof(); })) {
    Write("\r\n<a href=\"movie.asp?id=");
    WriteField(rs2, "articleid");
    Write("\" align=\"right\" target=\"_blank\">\r\n<img src=\"");
    WritePosterAddress(*this, rs2);
    Write("\" alt=\"");
    WriteField(rs2, "title");
    Write("\" width=\"90\" height=\"107\" border=\"0\"></a>");
    Do([&] { AsRecordset(rs2).MoveNext(); });
  }
  Do([&] { AsRecordset(rs2).Close(); });
  Write("</td></tr></table></td>\r\n<td width=\"150\">");
  Do([&] {
    var(v_sql) =
        "select top 6 articleid,title from learning where typeid=? order by articleid desc";
  });
  Do([&] {
    AsRecordset(rs2).Open(var(v_sql).text(), var(v_conn), kOpenKeyset, kLockReadOnly,
                          {Field(rst, "type")});
  });
  while (While([&] { return !AsRecordset(rs2).Eof(); })) {
    Write("\r\n<a href=\"movie.asp?id=");
    WriteField(rs2, "articleid");
    Write("\" align=\"right\" target=\"_blank\">");
    Write([&] { return Left(Field(rs2, "title"), 11); });
    Write("</a><br>");
    Do([&] { AsRecordset(rs2).MoveNext(); });
  }
  Do([&] { AsRecordset(rs2).Close(); });
  Write(R"(</td></tr>
<tr><td colspan="2" height="2"><spacer type="block" width="5"></td></tr>
<tr><td colspan="2" height="1" background="indeximg/tm_line3.gif"></td></tr>)"_crlf);
}

}  // namespace zelvo
