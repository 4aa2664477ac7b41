// copy: moves a whole catalogue between backends, table by table, each in
// one transaction on the target.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>

#include "platform/data_failures.h"
#include "platform/transaction.h"
#include "schema/catalogue_schema.h"
#include "schema/numbered_rows.h"
#include "tools/catalogue/catalogue_location.h"
#include "tools/catalogue/commands.h"
#include "values/failure.h"
#include "values/utf8.h"

namespace zelvo {

namespace {

struct CopyOptions {
  std::string from, to;
  bool replace = false;
};

// The table name goes into the statement as text, not as a bound value, so it must be a plain
// table name such as those of kCatalogueTables. A count yields one row even for an empty table, so
// at(0) finds a value to read.
int64_t RowCount(DatabaseHandle& db, const std::string& table) {
  return db.Run("select count(*) from " + table, {}).rows.at(0).at(0).integer_value();
}

// "insert into table ("a","b") values (?,?)" for the source's columns, the
// names lower-cased and quoted so that "where" and "ID" mean the same column
// on every backend.
std::string InsertStatement(const std::string& table, const std::vector<std::string>& columns) {
  std::string names, marks;
  for (const std::string& column : columns) {
    // names is empty only before the first column, so this one test places the commas of both
    // lists and keeps them equally long: columns ID and Where give "id","where" and ?,?.
    if (!names.empty()) names += ',', marks += ',';
    names += '"' + AsciiLower(column) + '"';
    marks += '?';
  }
  return "insert into " + table + " (" + names + ") values (" + marks + ")";
}

// A line rewritten in place on a terminal; nothing when standard error is
// not one.
class Progress {
 public:
  Progress() : shown_(isatty(STDERR_FILENO) == 1) {}
  void Show(const std::string& table, size_t done, size_t total) {
    // Draws at every 200th row and at the last one, so 450 rows are drawn at 200, 400 and 450.
    if (!shown_ || (done % 200 != 0 && done != total)) return;
    std::cerr << "\r" << table << ": " << done << " of " << total << " rows" << std::flush;
    if (done == total) std::cerr << "\n";
  }

 private:
  bool shown_;
};

void Copy(const CopyOptions& options) {
  const CatalogueLocation from = CatalogueLocation::FromPath(options.from);
  const CatalogueLocation to = CatalogueLocation::FromPath(options.to);
  // The source is opened first: if that throws, the target has been neither opened nor created.
  std::unique_ptr<DatabaseHandle> source = from.Open();
  std::unique_ptr<DatabaseHandle> target = to.OpenOrCreate();
  // Every table is checked before the first write. Since each table commits on its own, a check
  // inside the copying loop could stop with earlier tables already copied.
  if (!options.replace) {
    for (const char* table : kCatalogueTables) {
      if (const int64_t rows = RowCount(*target, table); rows > 0) {
        throw Failure(kStatementFailed, "Nothing copied: table " + std::string(table) + " of " +
                                            to.Describe() + " holds " + std::to_string(rows) +
                                            " rows; give --replace to overwrite them");
      }
    }
  }
  Progress progress;
  std::string counts;
  for (const char* table : kCatalogueTables) {
    // The whole table is held in memory before the target's transaction begins.
    const ResultSet rows = source->Run(std::string("select * from ") + table, {});
    // A new transaction for each table: a failure in a later table leaves the earlier ones
    // committed, and if those had rows, the next run needs --replace.
    Transaction transaction(*target);
    // Deleted in the same transaction as the inserts, so the old rows go only if the new ones are
    // committed.
    if (options.replace) target->Run(std::string("delete from ") + table, {});
    NumberedRows numbered(*target, table);
    const std::string insert = InsertStatement(table, rows.columns);
    for (size_t i = 0; i < rows.rows.size(); ++i) {
      // The values fit the statement's marks because both follow the column order of the same
      // result.
      target->Run(insert, rows.rows[i]);
      progress.Show(table, i + 1, rows.rows.size());
    }
    // After the last insert and before Commit, so that what it does to the target belongs to the
    // table's transaction.
    numbered.Finish();
    transaction.Commit();
    if (!counts.empty()) counts += ", ";
    counts += std::string(table) + " " + std::to_string(rows.rows.size());
  }
  std::cout << "copied " << from.Describe() << " to " << to.Describe() << ": " << counts
            << " rows\n";
}

}  // namespace

void AddCopyCommand(CLI::App& app) {
  CLI::App* copy = app.add_subcommand(
      "copy", "Copy every row of a catalogue into another, between any backends (a path "
              "ending in .toml is a configuration naming its [catalogue], anything else an "
              "SQLite file); the target is created when missing and must be empty");
  auto options = std::make_shared<CopyOptions>();
  copy->add_option("--from", options->from, "The catalogue to copy: DBFILE or CONFIG.toml")
      ->required();
  copy->add_option("--to", options->to, "The catalogue to fill: DBFILE or CONFIG.toml")
      ->required();
  copy->add_flag("--replace", options->replace,
                 "Delete what the target holds before copying into it");
  // The callback runs after this function has returned. Its copy of the shared pointer keeps alive
  // the options that the parser fills in through references.
  copy->callback([options] { Copy(*options); });
}

}  // namespace zelvo
