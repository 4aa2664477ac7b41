/*
 * Writes each catalogue table to a file of its own in a folder, as CSV or JSON Lines. The
 * command's callback takes the folder from the operands and hands it with the location and format
 * to Export, which selects a whole table, holds its rows in memory and passes them to
 * WriteTableFile. Tables are handled one after another, so files already written stay when a later
 * table fails.
 */
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "tools/catalogue/catalogue_operands.h"
#include "tools/catalogue/commands.h"
#include "tools/catalogue/table_file.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

void Export(const CatalogueLocation& where, const fs::path& out, TableFormat format) {
  std::unique_ptr<DatabaseHandle> db = where.Open();
  fs::create_directories(out);
  const char* ext = format == TableFormat::kCsv ? ".csv" : ".jsonl";
  std::string counts;
  for (const CatalogueTable& table : CatalogueTables()) {
    // The writer gets the rows without their column names, so the select must list the columns in
    // the order of table.columns.
    std::string columns;
    for (const CatalogueColumn& c : table.columns) {
      columns += (columns.empty() ? "" : ",") + QuotedColumn(c.name);
    }
    // Without an order the database may return the rows in any sequence; sorting by the key column
    // keeps repeated exports comparable.
    ResultSet rows = db->Run("select " + columns + " from " + std::string(table.name) +
                                 " order by " + QuotedColumn(table.key),
                             {});
    const fs::path file = out / (std::string(table.name) + ext);
    WriteTableFile(file, {&table, format}, rows.rows);
    counts += (counts.empty() ? "" : ", ") + std::to_string(rows.rows.size()) + " rows to " +
              file.string();
  }
  std::cout << "exported " << counts << "\n";
}

}  // namespace

void AddExportCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "export", "Write the categories, movies and episodes to a folder, in the format import reads");
  auto line = std::make_shared<CatalogueOperands>();
  auto format = std::make_shared<std::string>("csv");
  line->AddTo(*command, "[DBFILE] OUT: OUT is the folder to write type, learning and movieurl to");
  // The check admits just these two words, which lets the callback take anything but "csv" as JSON
  // Lines.
  command->add_option("--format", *format, "csv or jsonl")
      ->check(CLI::IsMember({"csv", "jsonl"}));
  command->callback([line, format] {
    const std::vector<std::string> out = line->Take(1, 1);
    Export(line->where, out[0], *format == "csv" ? TableFormat::kCsv : TableFormat::kJsonLines);
  });
}

}  // namespace zelvo
