// The left sidebar of the listing and detail pages: heading, search box, the
// hot list with its heading image, and the player software links, as one
// 230-wide table of eight rows over the sidebar background.
//
// Written in the page body's resume-next mode; the hot list uses the page
// variables `rst` and `i` (see hot_list.h).
#ifndef ZELVO_CHROME_SIDEBAR_H_
#define ZELVO_CHROME_SIDEBAR_H_

#include "chrome/hot_list.h"
#include "host/page_object.h"

namespace zelvo {

// The sidebar's table alone, as the detail page places it in its column.
void WriteSidebarTable(PageObject& page, Variant& rst, Variant& i, const HotList& list);

// The sidebar as the listing pages place it: a spacer table, then the table
// inside a 267-high box.
void WriteBoxedSidebar(PageObject& page, Variant& rst, Variant& i, const HotList& list);

}  // namespace zelvo

#endif  // ZELVO_CHROME_SIDEBAR_H_
