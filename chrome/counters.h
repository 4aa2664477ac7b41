// The catalogue counters shown in the header band: every movie of the
// catalogue (`gettipnum1`) and the movies added on the database's current
// date (`todays`).
//
// Both run as page functions in handler mode: a failure logs one line with
// the page's label and the procedure name, and the count is Empty, which
// writes nothing. A Null count is 0. Hidden movies are counted.
#ifndef ZELVO_CHROME_COUNTERS_H_
#define ZELVO_CHROME_COUNTERS_H_

#include "host/page_object.h"

namespace zelvo {

Variant CountAllMovies(PageObject& page);     // logs as "gettipnum1"
Variant CountTodaysMovies(PageObject& page);  // logs as "todays"

}  // namespace zelvo

#endif  // ZELVO_CHROME_COUNTERS_H_
