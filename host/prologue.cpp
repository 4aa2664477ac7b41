// The connection prologue every page begins with.
#include <chrono>

#include "host/component_settings.h"
#include "host/page_object.h"
#include "platform/connection.h"
#include "platform/password_mask.h"
#include "platform/response.h"
#include "platform/stderr_report.h"

namespace zelvo {
namespace {

// An outage fails every request; the server's log says so once in this time.
constexpr std::chrono::seconds kUnreachableReportInterval{10};

}  // namespace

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
  std::string cause;
  Do([&] { var(v_conn) = server().CreateObject("adodb.connection"); });
  Do([&] {
    try {
      connection(v_conn).Open(var(v_connstr).text());
    } catch (const Failure& failure) {
      cause = failure.description();
      throw;
    }
  });
  if (error_number() != 0) {
    ClearError();
    var(v_conn) = Nothing();
    Write("！");
    ReportUnreachableCatalogue(cause);
    EndPage();
    return false;
  }
  return true;
}

void PageObject::ReportUnreachableCatalogue(std::string_view cause) noexcept {
  // The page itself stays as it always was; the host learns that it could
  // not be served, and why, in its own log rather than the component's.
  Do([&] { response().SetStatus(kCatalogueUnreachableStatus); });
  Do([&] {
    ReportAtMostEvery("catalogue", kUnreachableReportInterval,
                      "the catalogue cannot be reached: " +
                          MaskPassword(cause.empty() ? "no connection object" : cause,
                                       var(common::v_sqlpwd).text()));
  });
}

}  // namespace zelvo
