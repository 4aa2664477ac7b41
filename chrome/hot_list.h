// The hot list: movies ranked by views, one row each with its rank (an
// image for ranks 1 to 10, the number from 11 on), its title linking to the
// movie and its views. Pages differ only in the values of a HotList.
//
// Written in the page body's resume-next mode into an open list table:
// opens the query in `rst` (cursor 1, lock 1), counts rows in `i`, and
// closes and empties `rst` afterwards. A failing query leaves the list
// empty (or shows the empty text, where the page has one).
#ifndef ZELVO_CHROME_HOT_LIST_H_
#define ZELVO_CHROME_HOT_LIST_H_

#include <string>
#include <string_view>
#include <vector>

#include "host/page_object.h"

namespace zelvo {

struct HotList {
  std::string query;            // "select articleid,title,hits from learning ..."
  std::vector<Variant> params;  // bound to the query's "?" marks
  int row_limit = 0;
  // Written alone into the list table when the query gives no row; an empty
  // text means the page makes no such test.
  std::string_view empty_text;
  // Markup of the image above the list.
  std::string_view heading;
  // The page variable the query text is put into first, where the page has one.
  Variant* sql = nullptr;
};

// The query of the hot list over all categories.
inline constexpr std::string_view kAllCategoriesHotQuery =
    "select articleid,title,hits from learning where canlook<>3 order by hits desc";
// The query of one category's hot list; its "?" takes the category name.
inline constexpr std::string_view kCategoryHotQuery =
    "select articleid,title,hits from learning where typeid=? and canlook<>3 order by hits desc";

// The heading images above the list: the one of a single category's list,
// and the one of the list over the whole catalogue.
inline constexpr std::string_view kCategoryHotListHeading =
    R"(<img src="indeximg/btop.gif" width="217" height="29">)";
inline constexpr std::string_view kCatalogueHotListHeading =
    R"(<img src="indeximg/ad_khal.gif" width="230" height="32">)";

void WriteHotListRows(PageObject& page, Variant& rst, Variant& i, const HotList& list);

}  // namespace zelvo

#endif  // ZELVO_CHROME_HOT_LIST_H_
