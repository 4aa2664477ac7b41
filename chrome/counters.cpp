/*
 * Runs a count query on the page's connection and returns the first field of its result as a
 * Variant.
 */
#include "chrome/counters.h"

#include "platform/connection.h"
#include "platform/recordset.h"

namespace zelvo {
namespace {

Variant Count(PageObject& page, std::string_view procedure, std::string_view sql) {
  return page.Handled(procedure, [&](Variant& result) {
    result = page.connection(common::v_conn).Execute(sql)->Field(int64_t{0});
    if (result.is_null()) result = 0;
  });
}

}  // namespace

Variant CountAllMovies(PageObject& page) {
  return Count(page, "gettipnum1", "Select Count(articleid) from learning");
}

Variant CountTodaysMovies(PageObject& page) {
  // Year, month and day are compared one by one, so the time of day in dateandtime does not
  // matter.
  return Count(page, "todays",
               "Select count(articleid) from learning Where year(dateandtime)=year(getdate()) and "
               "month(dateandtime)=month(getdate()) and day(dateandtime)=day(getdate())");
}

}  // namespace zelvo
