// The poster address of the recommended strip and the newest list.
#include "host/component_settings.h"
#include "pages/default.h"
#include "platform/recordset_access.h"

namespace zelvo {

void Class6::WritePosterAddress(const Variant& rs) {
  Write([&] { return Variant(CurrentSettings().siteurl); });
  if (If([&] { return Equal(Field(rs, "domurl"), ""); })) {
    Write("IMAGES/nopic.gif");
  } else {
    Write([&] { return Field(rs, "domurl"); });
  }
}

}  // namespace zelvo
