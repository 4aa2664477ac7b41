/*
 * Writes the link table in chunks that break off inside an href, where the download site's address
 * is put in before the markup goes on.
 */
#include "chrome/player_software.h"

#include "host/component_settings.h"
#include "values/markup.h"

namespace zelvo {
namespace {

// No slash is added between the setting and the search.php that follows, so it has to come from
// the setting.
void WriteSoftSiteUrl(PageObject& page) {
  page.Write([&] { return Variant(CurrentSettings().softsiteurl); });
}

}  // namespace

void WritePlayerSoftwareTable(PageObject& page, PlayerSoftware links) {
  page.Write(R"(<table id="table23" cellSpacing="0" cellPadding="0" width="46%" border="0">
  <tr>
    <td><a href=")"_crlf);
  WriteSoftSiteUrl(page);
  page.Write(R"(search.php?sor=00&ss_name=RealPlayer%20V10" target="_blank" title="本站电影必须使用RealPlay 10播放"><img src="indeximg/real.gif" width="136" height="34" border="0"></a></td>
  </tr>
  <tr>
    <td height="4"><p align="center"><b><font color="#a80000">影片播放器（必装）</font></b></td>
  </tr>
)"_crlf);
  // Link and caption are left out together for kRealPlayerOnly; the closing tag below serves both
  // forms.
  if (links == PlayerSoftware::kWithDecoder) {
    page.Write(R"(  <tr>
    <td><a href=")"_crlf);
    WriteSoftSiteUrl(page);
    page.Write(R"(search.php?sor=00&ss_name=DivX Play" target="_blank"><img src="indeximg/divx.gif" width="136" height="34" border="0"></a></td>
  </tr>
  <tr>
    <td><p align="center"><font color="#555555">影片解码器</font></td>
  </tr>
)"_crlf);
  }
  page.Write("</table>\r\n");
}

}  // namespace zelvo
