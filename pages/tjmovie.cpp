/*
 * Supplies the constants that make the shared paged listing show the recommended movies under this
 * page's own address.
 */
#include "pages/tjmovie.h"

namespace zelvo {

const PagedListing Class7::kListing{
    .filename = "tjmovie.asp",
    .menu_prefix = "tjmovie.asp?typeid=",
    .all_marker = "所有推荐电影",
    .listing = Coverage::kRecommended,
    .block = MovieBlock::kRecommendedAndNewest,
    .scripts = HeadScripts::kRecommendedAndNewest,
    .hot_list = kWholeCatalogueHotList,
};

}  // namespace zelvo
