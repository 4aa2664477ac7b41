/*
 * Writes the home page from top to bottom in a single pass, alternating fixed table markup with
 * calls that each fill the cell or table just opened. The literals on both sides of a call belong
 * together, so moving a call means moving its opening and closing tags too. The sections share
 * page variables instead of passing results: the recommended strip, the newest list and the
 * panorama each put a new recordset into rst before reading it, so none of them depends on rows
 * left by an earlier section.
 */
#include "pages/default.h"

#include "chrome/header_band.h"
#include "values/markup.h"

namespace zelvo {

void Class6::AspClassInit() {
  // A false result ends the page here, before this method has written anything itself.
  if (!Prologue()) return;
  Write("\r\n");
  Write("<link href=\"indeximg/DefaultSkin.css\" type=\"text/css\" rel=\"stylesheet\">\r\n"
        " \r\n"
        "<body>\r\n");
  // The counts are passed as lambdas, today's first and the total second, so neither is computed
  // before the header band calls it.
  WriteHeaderBand(*this, var(v_rst), {[&] { return todays(); }, [&] { return gettipnum1(); }});
  Write(R"(<table class="top_tdbgall" cellSpacing="0" cellPadding="0" width="1002" align="center" border="0">
  <tr>
    <td align="middle" height="7"></td>
  </tr>
</table>
<table class="top_tdbgall" cellSpacing="0" cellPadding="0" width="1002" align="center" border="0">
  <tr>
    <td vAlign="top" width="240">
)"_crlf);
  WriteLeftColumn();
  // The column widths add up: 240 on the left plus 762 here fill the 1002 pixel band, and inside
  // this cell 534 and 228 again make 762.
  Write(R"(    </td>
    <td vAlign="top" align="middle" width="762">
    <table width="762">
      <tr>
        <td valign="top" width="534">
        <table width="100%">
          <tr>
            <td align="center" valign="middle">
            <table width="508" background="indeximg/ad_zhssbg.gif">
              <tr>
                <td height="8"><img src="indeximg/ad_zhssb0.gif" width="532" height="8"></td>
              </tr>
              <tr>
                <td height="160" align="center" valign="middle">
)"_crlf);
  WriteFocusSlideshow();
  Write(R"(                </td>
              </tr>
              <tr>
                <td height="8"><img src="indeximg/ad_zhssb.gif" width="532" height="8"></td>
              </tr>
            </table>
            </td>
          </tr>
          <tr>
            <td align="middle" height="4"></td>
          </tr>
        </table>
        <table cellspacing="0" cellpadding="0" width="532" background="indeximg/ad_zhssbg.gif" border="0">
          <tr>
            <td><a href="tjmovie.asp"><img src="indeximg/ad_zhss.gif" width="532" height="36" alt="所有推荐影片" border="0"></a></td>
          </tr>
          <tr>
            <td align="middle" width="98%">
            <table border="0" cellpadding="0" cellspacing="0" style="border-collapse: collapse" bordercolor="#111111" width="100%" id="AutoNumber1">
)"_crlf);
  // The strip writes bare rows of four cells, so it needs the table opened just above; eight
  // movies give two full rows.
  WriteRecommendedStrip();
  Write(R"(            </table>
            </td>
          </tr>
        </table>
        <table width="532" background="indeximg/ad_zhssbg.gif">
          <tr>
            <td><img src="indeximg/ad_zhssb.gif" width="532" height="8"></td>
          </tr>
        </table>
        </td>
        <td valign="top" width="228">
        <table cellspacing="0" cellpadding="0" width="225" background="indeximg/ad_rmbg1.gif" border="0">
          <tr>
            <td><a href="newmovie.asp"><img src="indeximg/ad_rmtj1.gif" width="225" height="41" alt="按最新更新排序" border="0"></a></td>
          </tr>
          <tr>
            <td align="middle">
            <table width="207">
)"_crlf);
  WriteNewestList();
  Write(R"(            </table>
            </td>
          </tr>
          <tr>
            <td></td>
          </tr>
          <tr>
            <td><img src="../indeximg/ad_rmb1.gif" width="225" height="9"></td>
          </tr>
        </table>
        </td>
      </tr>
      <tr>
        <td></td>
        <td></td>
      </tr>
    </table>
    </td>
  </tr>
</table>
<table class="center_tdbgall" cellSpacing="0" cellPadding="0" width="1002" align="center" border="0">
  <tr>
    <td vAlign="top" width="774">
    <table width="774">
      <tr>
        <td vAlign="top" width="239">
)"_crlf);
  WriteHotListBox();
  Write(R"(        </td>
        <td vAlign="top" width="532">
)"_crlf);
  // The panorama brings its own outer table and needs only this open cell.
  WriteCategoryPanorama();
  Write(R"(        </td>
      </tr>
    </table>
    </td>
    <td vAlign="top" width="228">
)"_crlf);
  WriteRightColumn();
  Write(R"(    </td>
  </tr>
</table>
)"_crlf);
}

}  // namespace zelvo
