// The home page's right column: the advertisement script, the help links
// and the disclaimer.
#include "pages/default.h"
#include "values/markup.h"

namespace zelvo {

// Writes a single fixed literal with no query, page variable or branch, so this column is the same
// on every request and leaves rst as the panorama left it. Its 225 pixel table fits the 228 pixel
// cell opened by AspClassInit.
void Class6::WriteRightColumn() {
  // The number after each # picks a section inside help.htm and is resolved by the browser, not
  // the server. The links use 2, 3, 5, 6 and 10, so renumbering the help page means changing them
  // here too. Quotes need no escaping in this raw string, but a closing parenthesis directly
  // followed by a double quote would end it early.
  Write(R"(    <table width="225" background="indeximg/ad_rmbg1.gif">
      <tr>
        <td><img src="indeximg/ad_tj2.gif" width="225" height="8"></td>
      </tr>
      <tr>
        <td>
        <table width="207">
          <tr>
            <td vAlign="middle" align="center" width="206" height="321"><script language="JavaScript" src="js_ad/default2.js"></script></td>
          </tr>
          <tr>
            <td height="2"><img src="indeximg/tm_helps.gif" width="207" height="28" border="0"></td>
          </tr>
          <tr>
            <td><br>
            <li><a href="help.htm?#2" target="_blank">电影不能看？ </a></li>
            <li><a href="help.htm?#3" target="_blank">收看电影时经常缓冲？ </a></li>
            <li><a href="help.htm?#5" target="_blank">有什么办法能让缓冲减少但能正常播放呢？ </a></li>
            <li><a href="help.htm?#6" target="_blank">为什么从点击节目开始到收看需要很长时间？ </a></li><br>
            <li><a href="help.htm?#10" target="_blank">收看电影时发现其对白既有粤语又有国语，或是既有英语又有国语，而我只想听国语对白，该怎么办？ </a></li><br>
            　</td>
          </tr>
        </table>
        </td>
      </tr>
      <tr>
        <td>
        <table width="207">
          <tr>
            <td>
            <table width="100%" height="158">
              <tr>
                <td align="middle" height="20"><img src="indeximg/tm_bqsm.gif" width="196" height="21" border="0"></td>
              </tr>
              <tr>
                <td align="middle"><p align="left" style="font-size: 12px"><font color="#051547">&nbsp;&nbsp;&nbsp;本站仅提供影视欣赏方面的信息和链接，由所有网友一起维护，相关连接内容版权归原网站所有，影片版权归相关影音公司所有，相关链接站点提供观看的影片仅供宽带网用户测试研究用途，如侵犯到你的权利速通知我们，我们确认之后将立即清除。</font></p></td>
              </tr>
            </table>
            </td>
          </tr>
        </table>
        </td>
      </tr>
      <tr>
        <td height="1"></td>
      </tr>
      <tr>
        <td></td>
      </tr>
      <tr>
        <td><img src="indeximg/ad_rmb1.gif" width="225" height="9"></td>
      </tr>
    </table>
)"_crlf);
}

}  // namespace zelvo
