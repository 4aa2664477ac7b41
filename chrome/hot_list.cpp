#include "chrome/hot_list.h"

#include "platform/recordset_access.h"
#include "values/markup.h"

namespace zelvo {
namespace {

void WriteRow(PageObject& page, const Variant& rst, const Variant& i) {
  page.Write(R"(
<tr class="line-bg" onMouseOver="javascript:this.bgColor='#E3E1D7'" onMouseOut="javascript:this.bgColor='#FFFFFF'">
<td align="middle" width="20" height="20">)"_crlf);
  if (page.If([&] { return Less(i, 11); })) {
    page.Write(R"(<img src="indeximg/top)");
    page.Write([&] { return i; });
    page.Write(R"(.gif" width="14" height="14">)");
  } else {
    page.Write(R"(<font class="eng_S"><span style="BACKGROUND-COLOR: #ffffff">)");
    page.Write([&] { return i; });
    page.Write("</span></font>");
  }
  page.Write(R"(</td>
<td width="156" height="20"><a href="movie.asp?id=)"_crlf);
  page.WriteField(rst, "articleid");
  page.Write(R"(" target="_blank">)");
  page.WriteField(rst, "title");
  page.Write(R"(</a></td>
<td width="35" height="20"><p align="center">)"_crlf);
  page.WriteField(rst, "hits");
  page.Write("</td>\r\n</tr>");
}

}  // namespace

void WriteHotListRows(PageObject& page, Variant& rst, Variant& i, const HotList& list) {
  page.Do([&] { rst = page.server().CreateObject("ADODB.Recordset"); });
  if (list.sql) page.Do([&] { *list.sql = Variant(list.query); });
  page.Do([&] {
    AsRecordset(rst).Open(list.query, page.Get(common::v_conn), kOpenKeyset, kLockReadOnly,
                          list.params);
  });
  const bool tests_emptiness = !list.empty_text.empty();
  // Without an empty text the record set is not asked here at all. Bof and Eof together mean that
  // it has no record.
  if (tests_emptiness &&
      page.If([&] { return AsRecordset(rst).Bof() && AsRecordset(rst).Eof(); })) {
    page.Write(list.empty_text);
  } else {
    // Reset on this branch alone: after the empty text, i keeps the value it came with.
    page.Do([&] { i = 0; });
    while (page.While([&] { return !AsRecordset(rst).Eof(); })) {
      page.Do([&] { i = Add(i, 1); });
      WriteRow(page, rst, i);
      // Tested after the row is written: a limit of 10 stops right after row 10, and the default
      // limit of 0 still lets one row through.
      if (page.If([&] { return GreaterEqual(i, list.row_limit); })) break;
      page.Do([&] { AsRecordset(rst).MoveNext(); });
    }
  }
  page.Do([&] { AsRecordset(rst).Close(); });
  page.Do([&] { rst = Nothing(); });
}

}  // namespace zelvo
