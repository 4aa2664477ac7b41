// Which catalogue category (a `type` row) a source's category goes to. A
// source's category is looked up in the mapping file's table for that
// source, then in its table for every source, then taken by its own name
// when the catalogue has a category of that name. A category mapped to ""
// is never collected. The mapping file is TOML:
//
//   [categories]           # every source
//   "国产剧" = "电视剧"
//   "福利片" = ""
//
//   [sources.okzy]         # one source, looked at first
//   "剧情片" = "爱情片"
#ifndef ZELVO_TOOLS_CATALOGUE_CATEGORY_MAP_H_
#define ZELVO_TOOLS_CATALOGUE_CATEGORY_MAP_H_

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelvo {

class CategoryMap {
 public:
  // catalogue_types: the `type` names of the catalogue. file: the mapping
  // file, or empty for none. Throws std::runtime_error naming the file, the
  // line and the key for a file that cannot be read, is not that form, or
  // maps to a category the catalogue does not have.
  CategoryMap(const std::vector<std::string>& catalogue_types, const std::string& file);

  // The catalogue's category for a category of source; nullopt when unmapped.
  std::optional<std::string> Find(const std::string& source, const std::string& category) const;

 private:
  std::set<std::string> types_;
  std::map<std::string, std::string> every_source_;
  std::map<std::string, std::map<std::string, std::string>> per_source_;
};

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_CATEGORY_MAP_H_
