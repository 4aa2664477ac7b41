#include "listing/pager.h"

#include <string>

#include "listing/jump_menu.h"
#include "listing/writer.h"
#include "values/gbk.h"
#include "values/markup.h"

namespace zelvo {

Variant PageCount(const Variant& totalnumber, const Variant& maxperpage) {
  // 30 movies at 14 a page give 2, and the remainder of 2 makes it 3; 28 leave no remainder and
  // stay at 2.
  Variant count = IntegerDivide(totalnumber, maxperpage);
  if (NotEqual(Mod(totalnumber, maxperpage), 0).truth()) count = Add(count, 1);
  return count;
}

Variant ShowPage(PageObject& page, const Variant& totalnumber, const Variant& maxperpage,
                 const Variant&) {
  return page.Handled("showpage", [&](Variant&) { PageCount(totalnumber, maxperpage); });
}

Variant ShowPage1(PageObject& page, const Variant& totalnumber, const Variant& maxperpage,
                  const Variant& filename, const PagerPage& pager) {
  return page.Handled("showpage1", [&](Variant&) {
    Writer out(page.response());
    const Variant last_page = PageCount(totalnumber, maxperpage);
    const Variant& current = pager.current_page;
    const std::string category = PercentEncodeGbk(pager.category.text());
    const std::string link_start = "<a href=" + filename.text() + "?typeid=" + category + "&page=";

    out.Text(R"(共有影片：<font face="arial" color="red">)");
    out.Value(totalnumber);
    out.Text(R"(</font>部 当前页：<font face="arial" color="red">)");
    out.Value(current);
    out.Text(R"(</font>&nbsp;共<font face="arial" color="red">)");
    out.Value(last_page);
    out.Text("</font>页&nbsp;&nbsp;");

    if (Less(current, 2).truth()) {
      out.Text("<font color='999966'>首页 上一页</font>&nbsp;");
    } else {
      out.Text(link_start + "1&>首页</a>&nbsp;");
      out.Text(link_start + Subtract(current, 1).text() + ">上一页</a>&nbsp;");
    }
    if (Less(Subtract(last_page, current), 1).truth()) {
      out.Text("<font color='999966'>下一页 尾页</font>");
    } else {
      out.Text(link_start + Add(current, 1).text() + ">下一页</a> ");
      out.Text(link_start + last_page.text() + ">尾页</a>");
    }
    out.Text("&nbsp;</td>");

    out.Text(R"x(<form name="Listbox1"><td width="12%" height="18"><p align="right">
<select name="Menu_Tarvin2" size="1" onchange="Listbox1_Tarvin1(document.Listbox1.Menu_Tarvin2.options[document.Listbox1.Menu_Tarvin2.selectedIndex].value)">
)x"_crlf);
    // One option per page: a catalogue of 30,000 movies has over a thousand.
    // The page count is whole, or Null when the listing's count is.
    const int64_t pages = last_page.is_null() ? 0 : last_page.whole();
    out.Shared(JumpMenuOptions(std::string(pager.menu_prefix) + category + "&amp;page=", pages));
    out.Text("</select>");
  });
}

}  // namespace zelvo
