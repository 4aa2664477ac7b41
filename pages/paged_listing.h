// The page body shared by the three paged listings (class.asp, tjmovie.asp,
// newmovie.asp), driven by a small description of the page.
//
// In emission order: "<html>", the head and scripts (listing_head.h), the
// header band, the page frame with the boxed sidebar and its hot list, the
// listing query, then either "<p align='center'> 该栏目没有任何电影</p>" and
// the page end (no movie: the open tables stay unclosed), or the paging
// rules, the page's own showpage, showContent and showpage1, and the closing
// tags of the pager bar and the frame.
//
// Request items: `typeid` with every blank removed (absent: the page's
// all-marker) and `page` (page_number.h). The category reaches SQL only as a
// bound parameter.
//
// Paging: a page below 1 becomes 1; a page whose start lies past the
// listing's end becomes the last page; a page whose start is exactly the
// listing's size (one past the last page of a listing whose size is a
// multiple of 14) becomes 1. Otherwise the recordset is moved to the page's
// first movie and its bookmark kept.
//
// Runs in the page body's resume-next mode, after the prologue.
#ifndef ZELVO_PAGES_PAGED_LISTING_H_
#define ZELVO_PAGES_PAGED_LISTING_H_

#include <functional>
#include <string_view>

#include "chrome/hot_list.h"
#include "host/page_object.h"
#include "listing/movie_block.h"
#include "pages/listing_head.h"

namespace zelvo {

// Which movies a listing or a hot list covers.
enum class Coverage {
  kPageCategory,   // the page's category, or all visible movies for the all-marker
  kAllCategories,  // all visible movies whatever the category
  kRecommended,    // all visible recommended movies (listing only)
};

// The sidebar's hot list (see chrome/hot_list.h).
struct PagedHotList {
  Coverage coverage;  // kPageCategory also puts the query text into `sql` first
  int row_limit;
  std::string_view empty_text;  // empty: no emptiness test
  std::string_view heading;     // markup of the image above the list
};

// The hot list of the recommended and newest pages.
inline constexpr PagedHotList kWholeCatalogueHotList{
    .coverage = Coverage::kAllCategories,
    .row_limit = 47,
    .empty_text = {},
    .heading = kCatalogueHotListHeading};

struct PagedListing {
  std::string_view filename;     // "class.asp": passed to both pager functions
  std::string_view menu_prefix;  // the jump menu's address start, "class.asp?typeid="
  std::string_view all_marker;   // `typeid` when the request has none
  Coverage listing;
  MovieBlock block;
  HeadScripts scripts;
  PagedHotList hot_list;
};

// The page variables the body uses, by reference.
struct PagedListingVariables {
  Variant& maxperpage;
  Variant& totalPut;
  Variant& CurrentPage;
  Variant& i;
  Variant& category;  // `typeid`
  Variant& rst;
  Variant& sql;
  Variant& rs;
  Variant& bookmark;
};

// The page's own functions the body calls.
struct PagedListingFunctions {
  using Pager = std::function<Variant(const Variant& totalnumber, const Variant& maxperpage,
                                      const Variant& filename)>;
  std::function<Variant()> todays;
  std::function<Variant()> total;  // the header band's catalogue total
  std::function<Variant()> showContent;
  Pager showpage;
  Pager showpage1;
};

void WritePagedListingBody(PageObject& page, const PagedListing& listing,
                           const PagedListingVariables& v, const PagedListingFunctions& f);

}  // namespace zelvo

#endif  // ZELVO_PAGES_PAGED_LISTING_H_
