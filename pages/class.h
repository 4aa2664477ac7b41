// class.asp: one category (or the whole catalogue), newest first, 14 movies to a page.
#ifndef ZELVO_PAGES_CLASS_H_
#define ZELVO_PAGES_CLASS_H_

#include "chrome/counters.h"
#include "host/page_object.h"
#include "listing/listing_content.h"
#include "listing/pager.h"

namespace zelvo {

// The page variables after the common ones, in their order.
#define ZELVO_CLASS3_VARIABLES(X) \
  X(maxperpage) X(totalPut) X(CurrentPage) X(TotalPages) X(i) X(ty) X(typeid) X(rstype) \
  X(typesql) X(types) X(rst) X(sql) X(rs) X(bookmark) X(siteurl)

class Class3 : public PageObject {
  ZELVO_PAGE_VARIABLES(ZELVO_CLASS3_VARIABLES)

 public:
  Class3() : PageObject("class.asp", kVariableNames) {}
  void AspClassInit() override;
  // One page of the listing, category blocks (see listing/listing_content.h).
  Variant showContent() {
    return ShowContent(*this, var(v_rs), var(v_typeid), MovieBlock::kCategory);
  }
  // The catalogue counters (see chrome/counters.h).
  Variant gettipnum1() { return CountAllMovies(*this); }
  Variant todays() { return CountTodaysMovies(*this); }
  // The pager (see listing/pager.h).
  Variant showpage(const Variant& totalnumber, const Variant& maxperpage,
                   const Variant& filename) {
    return ShowPage(*this, totalnumber, maxperpage, filename);
  }
  Variant showpage1(const Variant& totalnumber, const Variant& maxperpage,
                    const Variant& filename) {
    return ShowPage1(*this, totalnumber, maxperpage, filename,
                     {var(v_CurrentPage), var(v_typeid), "class.asp?typeid="});
  }
};

}  // namespace zelvo

#endif  // ZELVO_PAGES_CLASS_H_
