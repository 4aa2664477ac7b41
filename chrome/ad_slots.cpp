/*
 * Sends the table as a run of page writes, each script address joined from the setting, the
 * caller's prefix and the slot number.
 */
#include "chrome/ad_slots.h"

#include <string>

#include "host/component_settings.h"
#include "values/markup.h"

namespace zelvo {
namespace {

void WriteSpacer(PageObject& page, int height) {
  page.Write("  <tr>\r\n    <td height=\"" + std::to_string(height) + "\"></td>\r\n  </tr>\r\n");
}

}  // namespace

void WriteAdSlots(PageObject& page, const AdSlots& slots) {
  page.Write(slots.table_tag);
  page.Write(kCrlf);
  for (int slot = 1; slot <= 4; ++slot) {
    // Tested ahead of the cell, so spacers come before slots 2, 3 and 4 and none before slot 1.
    if (slot > 1) WriteSpacer(page, 5);
    page.Write(R"(  <tr>
    <td align="center"><SCRIPT language=javascript src=")"_crlf);
    page.Write([&] { return Variant(CurrentSettings().adscripturl); });
    page.Write(slots.script_prefix);
    page.Write(std::to_string(slot));
    page.Write(R"(.js"></SCRIPT></td>
  </tr>
)"_crlf);
  }
  if (slots.last_spacer_height > 0) WriteSpacer(page, slots.last_spacer_height);
  page.Write("</table>\r\n");
}

}  // namespace zelvo
