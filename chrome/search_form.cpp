/*
 * Writes the search form as one block of markup, with a gap in the table's opening tag for the
 * caller's attributes.
 */
#include "chrome/search_form.h"

#include "values/markup.h"

namespace zelvo {

void WriteSearchFormTable(PageObject& page, std::string_view table_attributes) {
  page.Write(R"(<table width="230" cellSpacing="0" cellPadding="0" border="0")");
  if (!table_attributes.empty()) {
    // The space parts the caller's attributes from the border attribute before them; the tag is
    // closed only by the next chunk.
    page.Write(" ");
    page.Write(table_attributes);
  }
  // The preset 关键字搜索 is the field's real value: focusing the box clears it, and a form sent
  // without that posts it as keyword.
  page.Write(R"(>
<form name="form1" action="search.asp" method="post" style="MARGIN: 0px">
  <tr>
    <td align="middle" width="17" height="2" rowSpan="2">　<p>　<p>　</td>
    <td align="middle" width="213" colSpan="2" height="2"><p align="left"><input id="key" onFocus="this.value=''" size="27" value="关键字搜索" name="keyword"></td>
  </tr>
  <tr>
    <td align="middle" width="115" height="25"><p align="left"><span lang="zh-cn"><select class="smallSel" size="1" name="typeid">
    <option value="片名" name="typeid" selected>按影片名称</option>
    <option value="演员" name="typeid">按主要演员</option>
    </select></span></td>
    <td align="middle" width="98" height="25"><p align="left"><input type="image" src="indeximg/voteView.gif" border="0" name="imageField" target="_blank" width="52" height="18"></td>
  </tr>
</form>
</tbody>
</table>
)"_crlf);
}

}  // namespace zelvo
