/*
 * Supplies the constant settings for the class.asp listing; the page logic itself is inherited
 * from the PagedListingPage template, with the hot list limited to 45 rows.
 */
#include "pages/class.h"

namespace zelvo {

const PagedListing Class3::kListing{
    .filename = "class.asp",
    .menu_prefix = "class.asp?typeid=",
    .all_marker = "全部",
    .listing = Coverage::kPageCategory,
    .block = MovieBlock::kCategory,
    .scripts = HeadScripts::kCategoryPage,
    .hot_list = {.coverage = Coverage::kPageCategory,
                 .row_limit = 45,
                 .empty_text = "<p align='center'> 该栏目没有任何电影</p>",
                 .heading = kCategoryHotListHeading},
};

}  // namespace zelvo
