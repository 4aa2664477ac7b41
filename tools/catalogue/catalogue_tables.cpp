/*
 * Holds the layout of the catalogue's tables as constant data and converts fields between text and
 * stored values. ParseField checks the encoding, then converts by the column's type, and FieldText
 * goes the other way. The lookups return pointers, references or spans into static arrays, so
 * their results stay valid for the whole run.
 */
#include "tools/catalogue/catalogue_tables.h"

#include <charconv>

#include "values/date.h"
#include "values/utf8.h"

namespace zelvo {
namespace {

using enum ColumnType;

constexpr CatalogueColumn kTypeColumns[] = {
    {"typeid", kInteger, false},
    {"type", kText, true},
};

// typeid is text here although it is an integer in the type table: it holds the category's name,
// which the check command compares with type.type.
constexpr CatalogueColumn kLearningColumns[] = {
    {"articleid", kInteger, true}, {"title", kText, true},        {"typeid", kText, true},
    {"canlook", kInteger, false},  {"best", kInteger, false},     {"hits", kInteger, false},
    {"dateandtime", kDateTime, false}, {"domurl", kText, false},  {"name", kText, false},
    {"content", kText, false},     {"where", kText, false},       {"howlong", kNumber, false},
    {"softlevel", kInteger, false}, {"movietype", kText, false},  {"onlinelook", kInteger, false},
};

constexpr CatalogueColumn kMovieurlColumns[] = {
    {"ID", kInteger, false},
    {"nameid", kInteger, true},
    {"url", kText, true},
};

// MovieTable picks learning by its position, so moving a row here means changing that index too.
constexpr CatalogueTable kTables[] = {
    {"type", "typeid", kTypeColumns},
    {"learning", "articleid", kLearningColumns},
    {"movieurl", "ID", kMovieurlColumns},
};

// from_chars accepts a minus sign but no plus, so one plus is dropped first: "+7" gives 7.
// Trailing characters, as in "7a", and values beyond 64 bits give nullopt.
std::optional<int64_t> Integer(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Valid UTF-8 is what decoding and encoding again gives back unchanged.
bool IsUtf8(std::string_view text) {
  std::string again;
  // The loop has no step of its own because NextCodePoint moves i forward.
  for (size_t i = 0; i < text.size();) AppendUtf8(again, NextCodePoint(text, i));
  return again == text;
}

}  // namespace

const CatalogueColumn* CatalogueTable::Find(std::string_view column) const {
  for (const CatalogueColumn& c : columns) {
    if (c.name == column) return &c;
  }
  return nullptr;
}

std::span<const CatalogueTable> CatalogueTables() { return kTables; }

const CatalogueTable* FindCatalogueTable(std::string_view name) {
  for (const CatalogueTable& t : kTables) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

const CatalogueTable& MovieTable() { return kTables[1]; }

FieldValue ParseField(const CatalogueColumn& column, std::string_view text) {
  if (!IsUtf8(text)) return std::string("not UTF-8 text");
  // Text leaves before the test for an empty field, so it is stored as it stands. The kText case
  // below completes the switch.
  if (column.type == kText) return Variant(text);
  if (text.empty()) {
    if (column.required) return std::string("must have a value");
    return Variant::Null();
  }
  switch (column.type) {
    case kInteger:
      if (auto v = Integer(text)) return Variant(*v);
      return "\"" + std::string(text) + "\" is not a whole number";
    case kNumber: {
      // A whole number stays an integer: "90" is stored as 90, "90.5" as a double. The fixed
      // format stops at an exponent, so "1e3" fails the test that the whole text was used.
      if (auto v = Integer(text)) return Variant(*v);
      double value = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                                std::chars_format::fixed);
      if (error == std::errc() && end == text.data() + text.size()) return Variant(value);
      return "\"" + std::string(text) + "\" is not a number";
    }
    case kDateTime:
      if (auto d = Date::Parse(text)) return Variant(*d);
      return "\"" + std::string(text) + "\" is not a date and time (yyyy-mm-dd hh:mm:ss)";
    case kText:
      break;
  }
  return Variant(text);
}

std::string FieldText(const Variant& value) {
  switch (value.kind()) {
    case Variant::Kind::kEmpty:
    case Variant::Kind::kNull:
      return {};
    case Variant::Kind::kDate:
      return value.date_value().IsoText();
    default:
      return value.text();
  }
}

// Only the reserved word is quoted: a quoted name is case-sensitive on
// PostgreSQL, whose tables have the lower-case names ("id" for "ID").
std::string QuotedColumn(std::string_view name) {
  return name == "where" ? "[where]" : std::string(name);
}

}  // namespace zelvo
