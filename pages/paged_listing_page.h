// The page classes whose page is a paged listing (class.asp, tjmovie.asp,
// newmovie.asp): their AspClassInit and page functions, made once from the
// class's description `kListing` (paged_listing.h) and its page variables.
//
// Page is the class itself; it declares its page variables, among them
// maxperpage, totalPut, CurrentPage, i, typeid, rst, sql, rs and bookmark,
// and `static const PagedListing kListing`.
#ifndef ZELVO_PAGES_PAGED_LISTING_PAGE_H_
#define ZELVO_PAGES_PAGED_LISTING_PAGE_H_

#include "chrome/counters.h"
#include "host/page_object.h"
#include "listing/listing_content.h"
#include "listing/pager.h"
#include "pages/paged_listing.h"

namespace zelvo {

template <class Page>
class PagedListingPage : public PageObject {
 public:
  using PageObject::PageObject;

  void AspClassInit() override {
    if (!Prologue()) return;
    WritePagedListingBody(
        *this, Page::kListing,
        {var(Page::v_maxperpage), var(Page::v_totalPut), var(Page::v_CurrentPage),
         var(Page::v_i), var(Page::v_typeid), var(Page::v_rst), var(Page::v_sql),
         var(Page::v_rs), var(Page::v_bookmark)},
        {.todays = [this] { return todays(); },
         .total = [this] { return CountAllMovies(*this); },
         .showContent = [this] { return showContent(); },
         .showpage = [this](auto& n, auto& per, auto& file) { return showpage(n, per, file); },
         .showpage1 = [this](auto& n, auto& per, auto& file) { return showpage1(n, per, file); }});
  }

  // One page of the listing (see listing_content.h).
  Variant showContent() {
    return ShowContent(*this, var(Page::v_rs), var(Page::v_typeid), Page::kListing.block);
  }
  // Movies added today (see chrome/counters.h).
  Variant todays() { return CountTodaysMovies(*this); }
  // The pager (see pager.h).
  Variant showpage(const Variant& totalnumber, const Variant& maxperpage,
                   const Variant& filename) {
    return ShowPage(*this, totalnumber, maxperpage, filename);
  }
  Variant showpage1(const Variant& totalnumber, const Variant& maxperpage,
                    const Variant& filename) {
    return ShowPage1(*this, totalnumber, maxperpage, filename,
                     {var(Page::v_CurrentPage), var(Page::v_typeid), Page::kListing.menu_prefix});
  }
};

}  // namespace zelvo

#endif  // ZELVO_PAGES_PAGED_LISTING_PAGE_H_
