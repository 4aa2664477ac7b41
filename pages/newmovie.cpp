/*
 * Describes newmovie.asp as data for the shared listing body: its listing follows the category,
 * its hot list the whole catalogue.
 */
#include "pages/newmovie.h"

namespace zelvo {

const PagedListing Class8::kListing{
    .filename = "newmovie.asp",
    .menu_prefix = "newmovie.asp?typeid=",
    .all_marker = "所有最新电影",
    .listing = Coverage::kPageCategory,
    .block = MovieBlock::kRecommendedAndNewest,
    .scripts = HeadScripts::kRecommendedAndNewest,
    .hot_list = kWholeCatalogueHotList,
};

}  // namespace zelvo
