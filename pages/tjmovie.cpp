#include "pages/tjmovie.h"

#include "listing/paged_listing.h"

namespace zelvo {
namespace {

constexpr PagedListing kRecommendedListing{
    .filename = "tjmovie.asp",
    .all_marker = "所有推荐电影",
    .listing = Coverage::kRecommended,
    .scripts = HeadScripts::kRecommendedAndNewest,
    .hot_list = kWholeCatalogueHotList,
};

}  // namespace

void Class7::AspClassInit() {
  if (!Prologue()) return;
  // The header's total is counted as the other pages' gettipnum1 counts it,
  // and logs under that name: this page has no such function of its own.
  WritePagedListingBody(
      *this, kRecommendedListing,
      {var(v_maxperpage), var(v_totalPut), var(v_CurrentPage), var(v_i), var(v_typeid),
       var(v_rst), var(v_sql), var(v_rs), var(v_bookmark)},
      FunctionsOf(*this, [this] { return CountAllMovies(*this); }));
}

}  // namespace zelvo
