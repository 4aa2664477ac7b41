// The header band nearly every page opens with: the top bar with the
// set-as-home and bookmark buttons, the category bar with a link per
// category of table `type`, and the bar with the visitor's date and the two
// catalogue counters.
//
// Written in the page body's resume-next mode. `rst` is the page variable
// that carries the categories; it is closed and emptied afterwards. The
// counters are called today's first, then the total.
#ifndef ZELVO_CHROME_HEADER_BAND_H_
#define ZELVO_CHROME_HEADER_BAND_H_

#include <functional>

#include "host/page_object.h"

namespace zelvo {

struct HeaderCounters {
  std::function<Variant()> todays;
  std::function<Variant()> total;
};

void WriteHeaderBand(PageObject& page, Variant& rst, const HeaderCounters& counters);

}  // namespace zelvo

#endif  // ZELVO_CHROME_HEADER_BAND_H_
