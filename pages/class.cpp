#include "pages/class.h"

#include "listing/paged_listing.h"

namespace zelvo {
namespace {

constexpr PagedListing kClassListing{
    .filename = "class.asp",
    .all_marker = "全部",
    .listing = Coverage::kPageCategory,
    .scripts = HeadScripts::kCategoryPage,
    .hot_list = {.coverage = Coverage::kPageCategory,
                 .row_limit = 45,
                 .empty_text = "<p align='center'> 该栏目没有任何电影</p>",
                 .heading = R"(<img src="indeximg/btop.gif" width="217" height="29">)"},
};

}  // namespace

void Class3::AspClassInit() {
  if (!Prologue()) return;
  WritePagedListingBody(
      *this, kClassListing,
      {var(v_maxperpage), var(v_totalPut), var(v_CurrentPage), var(v_i), var(v_typeid),
       var(v_rst), var(v_sql), var(v_rs), var(v_bookmark)},
      FunctionsOf(*this, [this] { return gettipnum1(); }));
}

}  // namespace zelvo
