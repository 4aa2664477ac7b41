// default.asp: the home page.
//
// One pass, no variants and nothing read from the request: the header band,
// the upper band (search box, notice board and advertisement box; focus
// slideshow, recommended strip and newest list) and the lower band (hot
// list, category panorama, advertisement, help links and disclaimer). The
// focus slideshow links to `flashurl1`..`flashurl3`, which the hosting page
// script sets before AspClassInit.
#ifndef ZELVO_PAGES_DEFAULT_H_
#define ZELVO_PAGES_DEFAULT_H_

#include "chrome/counters.h"
#include "host/page_object.h"

namespace zelvo {

// The page variables after the common ones, in their order.
#define ZELVO_CLASS6_VARIABLES(X) \
  X(rst) X(sql) X(row_count1) X(title) X(content) X(i) X(rs2) X(typeid) X(siteurl) \
  X(flashurl1) X(flashurl2) X(flashurl3)

class Class6 : public PageObject {
  ZELVO_PAGE_VARIABLES(ZELVO_CLASS6_VARIABLES)

 public:
  Class6() : PageObject("default.asp", kVariableNames) {}
  void AspClassInit() override;
  // The catalogue counters (see chrome/counters.h).
  Variant gettipnum1() { return CountAllMovies(*this); }
  Variant todays() { return CountTodaysMovies(*this); }

 private:
  // The parts of the page body, each in its own file, in emission order.
  void WriteLeftColumn();         // search box, notice board, advertisement box
  void WriteFocusSlideshow();     // the Flash slideshow of flashurl1..3
  void WriteRecommendedStrip();   // up to eight recommended posters, four to a row
  void WriteNewestList();         // the six newest visible movies
  void WriteHotListBox();         // thirty most-watched, and the RealPlayer link
  void WriteCategoryPanorama();   // two categories to a row
  void WriteRightColumn();        // advertisement, help links, disclaimer

  // One category's heading, poster and newest titles, for the category
  // `rst` stands on; poster_cell_width differs between left and right cell.
  void WriteCategoryBlock(std::string_view poster_cell_width);
};

}  // namespace zelvo

#endif  // ZELVO_PAGES_DEFAULT_H_
