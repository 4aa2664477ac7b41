// tjmovie.asp: the recommended movies, 14 to a page.
#ifndef ZELVO_PAGES_TJMOVIE_H_
#define ZELVO_PAGES_TJMOVIE_H_

#include "chrome/counters.h"
#include "host/page_object.h"
#include "listing/listing_content.h"
#include "listing/pager.h"

namespace zelvo {

// The page variables after the common ones, in their order.
#define ZELVO_CLASS7_VARIABLES(X) \
  X(maxperpage) X(totalPut) X(CurrentPage) X(TotalPages) X(i) X(ty) X(rstype) X(typesql) \
  X(types) X(typeid) X(rst) X(sql) X(rs) X(bookmark) X(siteurl) X(gettipnum1)

class Class7 : public PageObject {
  ZELVO_PAGE_VARIABLES(ZELVO_CLASS7_VARIABLES)

 public:
  Class7() : PageObject("tjmovie.asp", kVariableNames) {}
  void AspClassInit() override;
  // One page of the listing, recommended-and-newest blocks (see
  // listing/listing_content.h).
  Variant showContent() {
    return ShowContent(*this, var(v_rs), var(v_typeid), MovieBlock::kRecommendedAndNewest);
  }
  // Movies added today (see chrome/counters.h).
  Variant todays() { return CountTodaysMovies(*this); }
  // The pager (see listing/pager.h).
  Variant showpage(const Variant& totalnumber, const Variant& maxperpage,
                   const Variant& filename) {
    return ShowPage(*this, totalnumber, maxperpage, filename);
  }
  Variant showpage1(const Variant& totalnumber, const Variant& maxperpage,
                    const Variant& filename) {
    return ShowPage1(*this, totalnumber, maxperpage, filename,
                     {var(v_CurrentPage), var(v_typeid), "tjmovie.asp?typeid="});
  }
};

}  // namespace zelvo

#endif  // ZELVO_PAGES_TJMOVIE_H_
