// The three tables a catalogue's operator fills (categories, movies,
// episodes) as zelvo-catalogue reads and writes them: their columns in
// order, each with its type, and the conversion of a field's text into the
// value stored. Visitors' referrers (comeform) are the site's own and are
// left alone.
#ifndef ZELVO_TOOLS_CATALOGUE_CATALOGUE_TABLES_H_
#define ZELVO_TOOLS_CATALOGUE_CATALOGUE_TABLES_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "values/variant.h"

namespace zelvo {

enum class ColumnType {
  kInteger,   // decimal digits, optionally signed
  kNumber,    // an integer or a decimal fraction
  kText,      // any UTF-8 text
  kDateTime,  // "yyyy-mm-dd hh:mm:ss" (or "yyyy-mm-dd")
};

struct CatalogueColumn {
  std::string_view name;
  ColumnType type;
  bool required;  // a row must give it a value
};

struct CatalogueTable {
  std::string_view name;
  std::string_view key;  // the numbering column, unique
  std::span<const CatalogueColumn> columns;

  const CatalogueColumn* Find(std::string_view column) const;  // by exact name
};

// type, learning, movieurl: the order an import fills them in.
std::span<const CatalogueTable> CatalogueTables();
const CatalogueTable* FindCatalogueTable(std::string_view name);
const CatalogueTable& MovieTable();

// The value a field's text stores: an empty field is Null, except in a text
// column, where it is the empty text. The error says why the text does not
// fit the column.
using FieldValue = std::variant<Variant, std::string>;
FieldValue ParseField(const CatalogueColumn& column, std::string_view text);

// The text an export writes for a stored value (Null: empty).
std::string FieldText(const Variant& value);

// A column name as a statement in the pages' SQL dialect writes it: the
// reserved word bracketed ([where]), the others as they are.
std::string QuotedColumn(std::string_view name);

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_CATALOGUE_TABLES_H_
