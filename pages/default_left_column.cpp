// The home page's left column: its heading, the search box, the notice
// board and the advertisement box, both filled by the site's own scripts.
#include "chrome/search_form.h"
#include "pages/default.h"
#include "values/markup.h"

namespace zelvo {

// Stacks its boxes as separate tables in the cell that AspClassInit has opened, so each one can be
// moved or dropped without touching the others. The method itself runs no query and reads no page
// variable. The 230 pixel images set the width of the column, because a table cell cannot shrink
// below the image it holds.
void Class6::WriteLeftColumn() {
  Write(R"(    <table width="0" border="0" cellspacing="0" cellpadding="0">
      <tr>
        <td height="32"><img src="indeximg/ad_cptj2.gif" width="230" height="32"></td>
      </tr>
    </table>
)"_crlf);
  // The argument is a complete attribute with its quotes, naming the same background image that
  // the boxes below use.
  WriteSearchFormTable(*this, R"(background="indeximg/ad_cptjlbg.gif")");
  // The server sends only script tags for the notice and the advertisement. The browser loads
  // gonggao.js and default1.js from js_ad, so their content can change without a change here.
  // Whatever they write in place lands in cells with heights of 140 and 196.
  Write(R"(    <table cellSpacing="0" cellPadding="0" width="23" border="0" height="200">
      <tr>
        <td height="10"><img src="indeximg/ad_cptjlb.gif" width="230" height="10"></td>
      </tr>
      <tr>
        <td height="22" background="indeximg/ad_cptjlbg.gif"><img src="indeximg/ad_cptjl.gif" width="230" height="32"></td>
      </tr>
      <tr>
        <td height="17" background="indeximg/ad_cptjlbg.gif"><img src="indeximg/ad_cptjlc.gif" width="230" height="6"></td>
      </tr>
      <tr>
        <td align="middle" height="120" valign="top" background="indeximg/ad_cptjlbg.gif">
        <table id="AutoNumber3" border="0" cellpadding="2" style="border-collapse: collapse" width="100%">
          <tr>
            <td width="100%" height="140"><script language="JavaScript" src="js_ad/gonggao.js"></script></td>
          </tr>
        </table>
        </td>
      </tr>
      <tr>
        <td height="10"><img src="indeximg/ad_cptjlb.gif" width="230" height="10"></td>
      </tr>
    </table>
    <table width="230" border="0" cellspacing="0" cellpadding="0">
      <tr>
        <td><img src="indeximg/sort_r1_c7.gif" width="230" height="10"></td>
      </tr>
      <tr>
        <td>
        <table width="100%" align="center" border="0" cellpadding="0" cellspacing="0" bordercolor="#111111" background="indeximg/ad_cptjlbg.gif" id="AutoNumber7" style="border-collapse: collapse">
          <tr>
            <td height="196" colspan="2" align="center"><script language="JavaScript" src="js_ad/default1.js"></script></td>
          </tr>
        </table>
        </td>
      </tr>
      <tr>
        <td height="10"><img src="indeximg/ad_cptjlb.gif" width="230" height="10"></td>
      </tr>
    </table>
)"_crlf);
}

}  // namespace zelvo
