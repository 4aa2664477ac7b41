// The connection prologue every page begins with.
#include "host/component_settings.h"
#include "host/page_object.h"
#include "platform/connection.h"

namespace zelvo {

bool PageObject::Prologue(std::string_view text_before) {
  using namespace common;
  bool connection_string_built = false;
  Handled("AspClassInit", [&](Variant&) {
    if (!text_before.empty()) response().Write(text_before);
    const ComponentSettings& settings = CurrentSettings();
    var(v_sqlserver) = settings.sqlserver;
    var(v_sqluid) = settings.sqluid;
    var(v_sqlpwd) = settings.sqlpwd;
    var(v_sqldatabase) = settings.sqldatabase;
    var(v_connstr) = CatalogueConnectionString(settings);
    connection_string_built = true;
  });
  if (!connection_string_built) return false;

  // Resume-next mode from here to the end of the page.
  Do([&] { var(v_conn) = server().CreateObject("adodb.connection"); });
  Do([&] { connection(v_conn).Open(var(v_connstr).text()); });
  if (error_number() != 0) {
    ClearError();
    var(v_conn) = Nothing();
    Write("！");
    EndPage();
    return false;
  }
  return true;
}

}  // namespace zelvo
