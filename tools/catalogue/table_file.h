// The file format of zelvo-catalogue import and export: one file per table,
// named after it (type, learning, movieurl), as CSV (RFC 4180, ".csv": a
// header line of column names, then one record per row) or JSON Lines
// (".jsonl": one object per row, keyed by column name). UTF-8 in both; a
// CSV file may begin with a byte order mark. The columns are the
// catalogue's own (see catalogue_tables.h); a column left out takes the
// table's default.
#ifndef ZELVO_TOOLS_CATALOGUE_TABLE_FILE_H_
#define ZELVO_TOOLS_CATALOGUE_TABLE_FILE_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/catalogue/catalogue_tables.h"

namespace zelvo {

// What is wrong with one row (or the file), where.
struct RowError {
  std::string file;
  uint64_t line = 0;   // 0: the whole file
  std::string column;  // empty: the whole row
  std::string why;

  std::string Text() const;  // "file:line: column: why"
};

// One row read from a file, its fields by column, each already converted.
struct TableRow {
  uint64_t line = 0;
  std::vector<std::pair<const CatalogueColumn*, Variant>> fields;
};

enum class TableFormat { kCsv, kJsonLines };

// The table and format a file's name gives ("learning.csv"), or nothing.
struct TableFileName {
  const CatalogueTable* table;
  TableFormat format;
};
std::optional<TableFileName> ParseTableFileName(const std::filesystem::path& file);

// Reads every row of file, calling row for each good one; every problem is
// appended to errors (reading goes on, so that one run names them all).
// progress receives the bytes read so far, now and then.
void ReadTableFile(const std::filesystem::path& file, const TableFileName& kind,
                   const std::function<void(TableRow)>& row, std::vector<RowError>& errors,
                   const std::function<void(uint64_t)>& progress);

// Writes the rows (each with the table's columns in order) to file.
void WriteTableFile(const std::filesystem::path& file, const TableFileName& kind,
                    const std::vector<std::vector<Variant>>& rows);

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_TABLE_FILE_H_
