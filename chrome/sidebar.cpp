/*
 * Lays out the sidebar by writing the frame of a table and calling the search form, hot list and
 * player link writers inside its open cells. The order of calls is the order on the page, and each
 * piece of markup closes what the one before it opened, so moving a call means moving its
 * surrounding markup too. The listing form wraps the plain table in one more table.
 */
#include "chrome/sidebar.h"

#include "chrome/player_software.h"
#include "chrome/search_form.h"
#include "values/markup.h"

namespace zelvo {

void WriteSidebarTable(PageObject& page, Variant& rst, Variant& i, const HotList& list) {
  page.Write(R"(<table width="230" cellSpacing="0" cellPadding="0" border="0" height="393" background="indeximg/ad_cptjlbg.gif">
  <tr>
    <td height="32"><img src="indeximg/ad_cptj2.gif" width="230" height="32"></td>
  </tr>
  <tr>
    <td align="middle" height="1">
)"_crlf);
  WriteSearchFormTable(page);
  page.Write(R"(    </td>
  </tr>
  <tr>
    <td height="17"><img src="indeximg/ad_cptjlc.gif" width="230" height="6"></td>
  </tr>
  <tr>
    <td align="middle" height="29">)"_crlf);
  page.Write(list.heading);
  page.Write(R"(</td>
  </tr>
  <tr>
    <td align="middle" height="142">
    <table width="95%" border="0" align="center" cellPadding="0" cellSpacing="0">
      <tr>
        <td vAlign="top" align="middle" width="217" height="142">
        <table cellSpacing="0" cellPadding="0" width="100%" border="0">)"_crlf);
  // Adds bare rows to the inner table opened just above. On return rst has been emptied, and i has
  // served as the row counter.
  WriteHotListRows(page, rst, i, list);
  page.Write(R"(
        </table>
        </td>
      </tr>
    </table>
    </td>
  </tr>
  <tr>
    <td height="39" align="middle" valign="bottom"><img src="indeximg/tm_down.gif" width="217" height="29" border="0"></td>
  </tr>
  <tr>
    <td height="120" align="middle">
)"_crlf);
  WritePlayerSoftwareTable(page, PlayerSoftware::kWithDecoder);
  page.Write(R"(    </td>
  </tr>
  <tr>
    <td height="17" bgcolor="#FFFFFF" valign="top"><img src="indeximg/ad_cptjlb.gif" width="230" height="10"></td>
  </tr>
</table>
)"_crlf);
}

void WriteBoxedSidebar(PageObject& page, Variant& rst, Variant& i, const HotList& list) {
  page.Write(R"(<table width="233" cellSpacing="0" cellPadding="0" border="0">
  <tr><td></td></tr>
  <tr><td></td></tr>
  <tr><td></td></tr>
</table>
<table width="230" cellSpacing="0" cellPadding="0" border="0" height="267" background="indeximg/ad_cptjlbg.gif">
  <tr>
    <td height="251" valign="top">
)"_crlf);
  // The inner table asks for a height of 393 and the box for 267; browsers treat a table's height
  // as a minimum, so the box grows with its content.
  WriteSidebarTable(page, rst, i, list);
  page.Write(R"(    </td>
  </tr>
</table>
)"_crlf);
}

}  // namespace zelvo
