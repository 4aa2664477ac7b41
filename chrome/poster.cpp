#include "chrome/poster.h"

#include "host/component_settings.h"
#include "platform/recordset_access.h"

namespace zelvo {

void WritePosterAddress(PageObject& page, const Variant& rs) {
  page.Write([&] { return Variant(CurrentSettings().siteurl); });
  if (page.If([&] { return Equal(Field(rs, "domurl"), ""); })) {
    page.Write("IMAGES/nopic.gif");
  } else {
    page.WriteField(rs, "domurl");
  }
}

void WritePosterImage(PageObject& page, const Variant& rs) {
  page.Write(R"(<img src=")");
  WritePosterAddress(page, rs);
  page.Write(R"(" alt="影片名称：)");
  page.WriteField(rs, "title");
  page.Write(R"(" width="197" height="258" border="0">)");
}

}  // namespace zelvo
