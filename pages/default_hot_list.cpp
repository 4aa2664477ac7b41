// The hot list box of the lower band: the thirty most-watched visible
// movies of all categories, then the required player software link.
#include "chrome/hot_list.h"
#include "chrome/player_software.h"
#include "pages/default.h"
#include "values/markup.h"

namespace zelvo {

// The literals open and close one complete table, and two shared helpers fill it in between. The
// innermost table is still open when WriteHotListRows runs and is closed straight after it, so
// whatever the helper writes has to be valid as table rows.
void Class6::WriteHotListBox() {
  Write(R"(        <table cellSpacing="0" cellPadding="0" width="230" background="indeximg/ad_cptjlbg.gif" border="0" height="393">
          <tr>
            <td align="middle" height="29"><img src="indeximg/ad_khal.gif" width="230" height="32"></td>
          </tr>
          <tr>
            <td align="middle" height="142">
            <table width="217">
              <tr>
                <td vAlign="top" align="middle" width="217" height="142">
                <table width="217">)"_crlf);
  // No category is bound, hence the empty params; the limit is 30 rows. The helper is given the
  // page's own rst and i, not locals. The panorama, which runs next, assigns a new recordset to
  // rst before reading it, so it does not rely on the state left here.
  WriteHotListRows(*this, var(v_rst), var(v_i),
                   HotList{.query = std::string(kAllCategoriesHotQuery),
                           .params = {},
                           .row_limit = 30,
                           .empty_text = {},
                           .heading = {},
                           .sql = nullptr});
  Write(R"(
                </table>
                </td>
              </tr>
            </table>
            </td>
          </tr>
          <tr>
            <td align="middle" height="29"><img src="indeximg/tm_down.gif" width="217" height="29" border="0"></td>
          </tr>
          <tr>
            <td height="63" align="middle" valign="middle">
)"_crlf);
  WritePlayerSoftwareTable(*this, PlayerSoftware::kRealPlayerOnly);
  Write(R"(            </td>
          </tr>
          <tr>
            <td height="17" bgcolor="#FFFFFF" valign="top"><img src="indeximg/ad_cptjlb.gif" width="230" height="10"></td>
          </tr>
        </table>
)"_crlf);
}

}  // namespace zelvo
