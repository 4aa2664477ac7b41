/*
 * Answers the page's lookups by scanning lists of names and values from front to back.
 */
#include "platform/request.h"

#include "values/utf8.h"

namespace zelvo {

Variant Request::Lookup(const Pairs& pairs, std::string_view name) {
  bool found = false;
  std::string joined;
  for (const auto& [key, value] : pairs) {
    if (!EqualsIgnoreCase(key, name)) continue;
    if (found) joined += ", ";
    joined += value;
    found = true;
  }
  return found ? Variant(std::move(joined)) : Variant();
}

Variant Request::Item(std::string_view name) const {
  for (const Pairs* pairs : {&query_, &form_, &cookies_, &server_variables_}) {
    Variant v = Lookup(*pairs, name);
    // A name present with an empty value also ends the search, hiding the same name in later
    // collections.
    if (!v.is_empty()) return v;
  }
  return Variant();
}

}  // namespace zelvo
