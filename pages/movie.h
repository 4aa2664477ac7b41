// movie.asp: the detail page of one movie: counts the view, shows its data and links its episodes to the player.
#ifndef ZELVO_PAGES_MOVIE_H_
#define ZELVO_PAGES_MOVIE_H_

#include "chrome/counters.h"
#include "host/page_object.h"

namespace zelvo {

// The page variables after the common ones, in their order.
#define ZELVO_CLASS1_VARIABLES(X) \
  X(articleid) X(sql) X(rsy) X(title) X(ittype) X(canlook) X(rst) X(i) X(rsyurl) X(no) X(c) \
  X(siteurl)

class Class1 : public PageObject {
  ZELVO_PAGE_VARIABLES(ZELVO_CLASS1_VARIABLES)

 public:
  Class1() : PageObject("movie.asp", kVariableNames) {}
  void AspClassInit() override;
  // The catalogue counters (see chrome/counters.h).
  Variant gettipnum1() { return CountAllMovies(*this); }
  Variant todays() { return CountTodaysMovies(*this); }
};

}  // namespace zelvo

#endif  // ZELVO_PAGES_MOVIE_H_
