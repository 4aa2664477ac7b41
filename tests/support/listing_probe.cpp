/*
 * Picks facts out of rendered HTML by matching the exact markup around them, so a change to the
 * templates' tags or attributes must be repeated in these patterns. It also fills a site with
 * numbered movies whose values are easy to predict.
 */
#include "tests/support/listing_probe.h"

#include <regex>

namespace zelvo::testing {
namespace {

// The pattern's first group must be the number. Repeated numbers are kept, in the order of the
// text.
std::vector<int> Numbers(const std::string& body, const std::regex& pattern) {
  std::vector<int> ids;
  for (std::sregex_iterator it(body.begin(), body.end(), pattern), end; it != end; ++it) {
    ids.push_back(std::stoi((*it)[1]));
  }
  return ids;
}

}  // namespace

std::vector<int> ListedIds(const std::string& body) {
  static const std::regex kTitleLink(R"re(<a href="movie\.asp\?id=(\d+)" target="_self">)re");
  return Numbers(body, kTitleLink);
}

std::vector<int> HotListIds(const std::string& body) {
  static const std::regex kHotRow(R"re(<td width="156" height="20"><a href="movie\.asp\?id=(\d+)")re");
  return Numbers(body, kHotRow);
}

int SummaryPage(const std::string& body) {
  static const std::regex kSummary(R"re(当前页：<font face="arial" color="red">(-?\d+)</font>)re");
  std::smatch m;
  return std::regex_search(body, m, kSummary) ? std::stoi(m[1]) : -1;
}

// The search for `to` starts behind `from`, so both may be the same text: Between("a|b|c", "|",
// "|") gives "b".
std::string Between(const std::string& body, const std::string& from, const std::string& to) {
  const size_t start = body.find(from);
  if (start == std::string::npos) return {};
  const size_t stop = body.find(to, start + from.size());
  if (stop == std::string::npos) return {};
  return body.substr(start + from.size(), stop - start - from.size());
}

// Both ends are included, and a first above last adds nothing.
void AddMovies(SiteFixture& site, int first, int last, const std::string& category, int best) {
  for (int id = first; id <= last; ++id) {
    Movie m;
    m.articleid = id;
    m.title = "影片" + std::to_string(id);
    m.category = category;
    m.hits = id;
    m.best = best;
    site.AddMovie(m);
  }
}

}  // namespace zelvo::testing
