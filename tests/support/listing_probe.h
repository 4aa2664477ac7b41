// Reading the paged listings' output back in tests: which movies a page
// lists, its hot list, its pager summary, and small fixtures of movies.
#ifndef ZELVO_TESTS_SUPPORT_LISTING_PROBE_H_
#define ZELVO_TESTS_SUPPORT_LISTING_PROBE_H_

#include <string>
#include <vector>

#include "tests/support/site_fixture.h"

namespace zelvo::testing {

// The movie numbers of the listing's blocks, in page order.
std::vector<int> ListedIds(const std::string& body);

// The movie numbers of the hot list's rows, in rank order.
std::vector<int> HotListIds(const std::string& body);

// The current page the pager's summary line shows; -1 when there is none.
int SummaryPage(const std::string& body);

// The text from the first `from` up to (not including) the next `to` after
// it; empty when either is missing.
std::string Between(const std::string& body, const std::string& from, const std::string& to);

// Adds movies numbered first..last with the given category; a movie's hits
// equal its number, so the hot list ranks the highest numbers first.
void AddMovies(SiteFixture& site, int first, int last, const std::string& category,
               int best = 0);

}  // namespace zelvo::testing

#endif  // ZELVO_TESTS_SUPPORT_LISTING_PROBE_H_
