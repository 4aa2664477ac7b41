/*
 * Imports table files into a catalogue, with either all rows written or none. TableFiles settles
 * which files to read, Import reads them all into memory while collecting errors, and only a
 * faultless reading leads to opening the catalogue. The rows are then inserted within one
 * transaction across all tables, again collecting errors. In both phases Refuse prints the errors
 * and throws, which in the second leaves the transaction uncommitted.
 */
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>

#include "schema/numbered_rows.h"
#include "tools/catalogue/catalogue_edits.h"
#include "tools/catalogue/catalogue_operands.h"
#include "tools/catalogue/catalogue_transaction.h"
#include "tools/catalogue/commands.h"
#include "tools/catalogue/progress.h"
#include "tools/catalogue/table_file.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

// Limits the errors printed, and also how many failed inserts are gathered before a file is given
// up.
constexpr size_t kErrorsShown = 50;

struct FileRows {
  fs::path file;
  TableFileName kind;
  std::vector<TableRow> rows;
};

// The table files IN names: itself, or the table files of the folder.
std::vector<std::pair<fs::path, TableFileName>> TableFiles(const fs::path& in) {
  std::vector<std::pair<fs::path, TableFileName>> files;
  if (!fs::is_directory(in)) {
    if (!fs::exists(in)) throw std::runtime_error(in.string() + ": no such file or folder");
    const auto kind = ParseTableFileName(in);
    if (!kind) {
      throw std::runtime_error(in.string() +
                               ": not a table file (type, learning or movieurl, .csv or .jsonl)");
    }
    files.emplace_back(in, *kind);
    return files;
  }
  // Going by the table list rather than the folder's listing gives the files, and later the
  // inserts, the order of CatalogueTables(). Other files in the folder are ignored.
  for (const CatalogueTable& table : CatalogueTables()) {
    std::optional<fs::path> found;
    for (const char* ext : {".csv", ".jsonl"}) {
      const fs::path file = in / (std::string(table.name) + ext);
      if (!fs::exists(file)) continue;
      if (found) {
        throw std::runtime_error(in.string() + ": both " + found->filename().string() + " and " +
                                 file.filename().string() + "; keep one");
      }
      found = file;
    }
    // Dereferenced unchecked: this relies on ParseTableFileName knowing every table name with
    // either extension.
    if (found) files.emplace_back(*found, *ParseTableFileName(*found));
  }
  if (files.empty()) {
    throw std::runtime_error(in.string() +
                             ": no type, learning or movieurl file (.csv or .jsonl) in the folder");
  }
  return files;
}

// With 53 errors it prints 50 lines and "... and 3 more", then throws with the full count of 53.
[[noreturn]] void Refuse(const std::vector<RowError>& errors) {
  for (size_t i = 0; i < errors.size() && i < kErrorsShown; ++i) {
    std::cerr << errors[i].Text() << "\n";
  }
  if (errors.size() > kErrorsShown) {
    std::cerr << "... and " << errors.size() - kErrorsShown << " more\n";
  }
  throw std::runtime_error("nothing imported: " + std::to_string(errors.size()) +
                           (errors.size() == 1 ? " error" : " errors"));
}

void Import(const CatalogueLocation& where, const fs::path& in) {
  std::vector<RowError> errors;
  std::vector<FileRows> read;
  uint64_t total_rows = 0;
  for (const auto& [file, kind] : TableFiles(in)) {
    // The reference holds while this file is read, because read grows only at the next turn of the
    // loop.
    FileRows& rows = read.emplace_back(FileRows{file, kind, {}});
    Progress progress("reading " + file.filename().string(), fs::file_size(file));
    ReadTableFile(
        file, kind, [&](TableRow row) { rows.rows.push_back(std::move(row)); }, errors,
        [&](uint64_t done) { progress.Update(done); });
    total_rows += rows.rows.size();
  }
  // The reader adds to errors instead of stopping at the first, so one run reports the faults of
  // all files before the catalogue is touched.
  if (!errors.empty()) Refuse(errors);

  std::unique_ptr<DatabaseHandle> db = where.Open();
  CatalogueTransaction transaction(*db);
  Progress progress("writing " + where.Describe(), total_rows, 10000);
  uint64_t written = 0;
  std::map<std::string_view, uint64_t> counts;
  for (const FileRows& rows : read) {
    NumberedRows numbered(*db, std::string(rows.kind.table->name));
    for (const TableRow& row : rows.rows) {
      try {
        InsertRow(*db, *rows.kind.table, row.fields);
      } catch (const std::exception& e) {
        // A failed insert is noted with its file and line and the loop goes on, so that one run
        // can show several.
        errors.push_back({rows.file.string(), row.line, "", e.what()});
        // Leaves this file only. The next file is still tried until its first failing row, so the
        // final count can pass 50.
        if (errors.size() >= kErrorsShown) break;
        continue;
      }
      ++counts[rows.kind.table->name];
      progress.Update(++written);
    }
    // Once a row has failed nothing will be committed, so there is no point in finishing the
    // numbering.
    if (errors.empty()) numbered.Finish();
  }
  if (!errors.empty()) Refuse(errors);  // the transaction rolls back
  transaction.Commit();
  // Looking up a table that had no file adds it with a count of 0, so all three numbers can be
  // printed.
  std::cout << "imported " << counts["type"] << " categories, " << counts["learning"]
            << " movies and " << counts["movieurl"] << " episodes into " << where.Describe()
            << "\n";
}

}  // namespace

void AddImportCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "import", "Add categories, movies and episodes from CSV or JSON Lines files, all or nothing");
  auto line = std::make_shared<CatalogueOperands>();
  line->AddTo(*command,
              "[DBFILE] IN: IN is a table file (type, learning or movieurl; .csv or .jsonl) or a "
              "folder of them, see docs/catalogue.md");
  command->callback([line] {
    const std::vector<std::string> in = line->Take(1, 1);
    Import(line->where, in[0]);
  });
}

}  // namespace zelvo
