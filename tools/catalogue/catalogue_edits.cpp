/*
 * Turns command-line words into checked column values and carries out the reads and inserts that
 * the one-row commands are built from. Values are parsed without touching the database, and the
 * functions that do touch it work on the caller's handle, leaving opening and committing to the
 * caller.
 */
#include "tools/catalogue/catalogue_edits.h"

#include <stdexcept>

#include "schema/numbered_rows.h"

namespace zelvo {

// Errors are gathered over all words before throwing, so one run reports each bad word and no
// partial list is returned.
Assignments ParseAssignments(const CatalogueTable& table, const std::vector<std::string>& words) {
  Assignments out;
  std::string errors;
  for (const std::string& word : words) {
    // The first equals sign splits the word, so "title=a=b" sets title to "a=b".
    const size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    const CatalogueColumn* column = eq == std::string::npos ? nullptr : table.Find(name);
    if (eq == std::string::npos) {
      errors += "\n  " + word + ": not COLUMN=VALUE";
    } else if (!column) {
      errors += "\n  " + name + ": not a column of table " + std::string(table.name);
    } else if (name == table.key) {
      errors += "\n  " + name + ": the number of a row is not changed";
    } else {
      FieldValue value = ParseField(*column, std::string_view(word).substr(eq + 1));
      // A plain string in the result is the reason for a refusal; an accepted text comes wrapped
      // in a Variant.
      if (auto* why = std::get_if<std::string>(&value)) {
        errors += "\n  " + name + ": " + *why;
      } else {
        out.emplace_back(column, std::get<Variant>(std::move(value)));
      }
    }
  }
  if (!errors.empty()) throw std::runtime_error("nothing changed:" + errors);
  return out;
}

int64_t MovieNumber(const std::string& word) {
  const FieldValue value = ParseField(*MovieTable().Find("articleid"), word);
  if (const auto* why = std::get_if<std::string>(&value)) {
    throw std::runtime_error("movie number: " + *why);
  }
  return std::get<Variant>(value).whole();
}

std::vector<Variant> LoadMovie(DatabaseHandle& db, int64_t articleid) {
  std::string columns;
  for (const CatalogueColumn& c : MovieTable().columns) {
    columns += (columns.empty() ? "" : ",") + QuotedColumn(c.name);
  }
  ResultSet found =
      db.Run("select " + columns + " from learning where articleid = ?", {Variant(articleid)});
  if (found.rows.empty()) throw std::runtime_error("there is no movie " + std::to_string(articleid));
  return found.rows[0];
}

int64_t NextNumber(DatabaseHandle& db, const CatalogueTable& table) {
  ResultSet max = db.Run("select max(" + QuotedColumn(table.key) + ") from " +
                             std::string(table.name),
                         {});
  // max() over an empty table still gives one row, holding Null, hence the start at 1. With
  // numbers 1, 2 and 7 the result is 8, so gaps are not filled.
  if (max.rows.empty() || max.rows[0][0].is_null()) return 1;
  return max.rows[0][0].whole() + 1;
}

void InsertRow(DatabaseHandle& db, const CatalogueTable& table, const Assignments& row) {
  std::string names, marks;
  std::vector<Variant> values;
  // Names, marks and values grow in the same pass, which keeps the nth question mark matched to
  // the nth column.
  for (const auto& [column, value] : row) {
    names += (names.empty() ? "" : ",") + QuotedColumn(column->name);
    marks += marks.empty() ? "?" : ",?";
    values.push_back(value);
  }
  db.Run("insert into " + std::string(table.name) + " (" + names + ") values (" + marks + ")",
         values);
}

void InsertNumberedRow(DatabaseHandle& db, const CatalogueTable& table, const Assignments& row) {
  NumberedRows numbered(db, std::string(table.name));
  InsertRow(db, table, row);
  numbered.Finish();
}

std::string Shown(const Variant& value) {
  // Unquoted NULL stands for both Null and Empty, while a text reading NULL is shown in quotes.
  if (value.is_null() || value.is_empty()) return "NULL";
  if (value.is_text()) return "\"" + value.text() + "\"";
  return FieldText(value);
}

}  // namespace zelvo
