// The four advertisement slots of the detail and player pages: a table of
// centred cells, each loading one script from the `adscripturl` setting
// ("<prefix>1.js" to "<prefix>4.js"), with a 5-high spacer row between two
// slots.
#ifndef ZELVO_CHROME_AD_SLOTS_H_
#define ZELVO_CHROME_AD_SLOTS_H_

#include <string_view>

#include "host/page_object.h"

namespace zelvo {

struct AdSlots {
  std::string_view table_tag;     // the opening tag of the table
  std::string_view script_prefix; // "movie_" or "look_"
  int last_spacer_height = 0;     // a spacer row after the fourth slot; 0: none
};

// Writes the table, from its opening tag to its closing tag.
void WriteAdSlots(PageObject& page, const AdSlots& slots);

}  // namespace zelvo

#endif  // ZELVO_CHROME_AD_SLOTS_H_
