/*
 * Loads the category mapping once, at construction, and answers lookups from memory. The
 * constructor copies the catalogue's names first, because ReadTable checks each target against
 * them while it reads the file. Find then works on maps whose targets are known to be catalogue
 * categories or empty.
 */
#include "tools/catalogue/category_map.h"

#include <toml++/toml.h>

#include <stdexcept>

namespace zelvo {

namespace {

// Being noreturn, it lets ReadTable use target after the null check without an else branch.
[[noreturn]] void Fail(const std::string& file, const toml::source_region& where,
                       const std::string& why) {
  throw std::runtime_error(file + ":" + std::to_string(where.begin.line) + ": " + why);
}

std::map<std::string, std::string> ReadTable(const std::string& file, const toml::table& table,
                                             const std::string& name,
                                             const std::set<std::string>& types) {
  std::map<std::string, std::string> mapping;
  for (const auto& [key, value] : table) {
    const auto* target = value.as_string();
    const std::string what = "[" + name + "] \"" + std::string(key.str()) + "\"";
    if (!target) Fail(file, value.source(), what + " must be a category name in quotes");
    const std::string category = target->get();
    // An empty target passes unchecked because it is a marker to skip the category, not a name.
    if (!category.empty() && !types.contains(category)) {
      Fail(file, value.source(), what + ": the catalogue has no category \"" + category + "\"");
    }
    mapping.emplace(key.str(), category);
  }
  return mapping;
}

}  // namespace

CategoryMap::CategoryMap(const std::vector<std::string>& catalogue_types, const std::string& file)
    : types_(catalogue_types.begin(), catalogue_types.end()) {
  if (file.empty()) return;
  toml::table root;
  try {
    root = toml::parse_file(file);
  } catch (const toml::parse_error& e) {
    throw std::runtime_error(file + ":" + std::to_string(e.source().begin.line) + ": " +
                             std::string(e.description()));
  }
  for (const auto& [key, value] : root) {
    const auto* table = value.as_table();
    // The type is part of the test, so a plain value such as categories = "x" falls through to the
    // error at the end instead of being ignored.
    if (key.str() == "categories" && table) {
      every_source_ = ReadTable(file, *table, "categories", types_);
    } else if (key.str() == "sources" && table) {
      for (const auto& [source, entries] : *table) {
        const auto* source_table = entries.as_table();
        if (!source_table)
          Fail(file, entries.source(),
               "[sources." + std::string(source.str()) + "] must be a table");
        per_source_[std::string(source.str())] =
            ReadTable(file, *source_table, "sources." + std::string(source.str()), types_);
      }
    } else {
      Fail(file, value.source(),
           "\"" + std::string(key.str()) + "\" is not [categories] or [sources.NAME]");
    }
  }
}

std::optional<std::string> CategoryMap::Find(const std::string& source,
                                             const std::string& category) const {
  auto mapped = [&](const std::map<std::string, std::string>& table) -> std::optional<std::string> {
    const auto it = table.find(category);
    if (it == table.end()) return std::nullopt;
    return it->second;
  };
  // nullopt here means that no table has an entry yet, while an empty string is an entry and ends
  // the search. With "A" = "" for the source, neither the table for every source nor a catalogue
  // category named "A" is tried. The empty string becomes nullopt at the very end, so callers see
  // one kind of refusal.
  std::optional<std::string> found;
  if (const auto it = per_source_.find(source); it != per_source_.end()) found = mapped(it->second);
  if (!found) found = mapped(every_source_);
  if (!found && types_.contains(category)) found = category;
  if (found && found->empty()) return std::nullopt;
  return found;
}

}  // namespace zelvo
