/*
 * Compares the catalogue's rows and indexes with what the pages expect and reports each mismatch
 * as a line of text. Check gathers the category names first, then tests the movies against them
 * and records their ids, then tests the episodes against those ids, so the order of the queries
 * matters. Findings are collected and printed together at the end, and an exception carries the
 * failure to the caller.
 */
#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>

#include "schema/catalogue_indexes.h"
#include "tools/catalogue/catalogue_operands.h"
#include "tools/catalogue/commands.h"
#include "tools/catalogue/catalogue_tables.h"

namespace zelvo {
namespace {

// Values are compared as text throughout Check. A NULL becomes a word that matches none of the
// accepted codes, so it is reported like a wrong code.
std::string Label(const Variant& value) { return value.is_null() ? "NULL" : FieldText(value); }

// The column lists of the indexes of a table ("typeid,articleid"), or
// nothing when this backend cannot be asked (only SQLite and PostgreSQL
// can).
std::optional<std::set<std::string>> IndexedColumns(DatabaseHandle& db, const std::string& table) {
  std::set<std::string> lists;
  try {
    // The backend is found by trying: this statement works on SQLite, and where it throws, the
    // PostgreSQL catalogue is asked next. Neither exception is reported, since failing here just
    // means another backend.
    ResultSet indexes = db.Run("select name from pragma_index_list(?)", {Variant(table)});
    for (const auto& row : indexes.rows) {
      std::string list;
      for (const auto& column :
           db.Run("select name from pragma_index_info(?) order by seqno", {row[0]}).rows) {
        // The order of columns is part of an index's identity, hence the sort by seqno:
        // "typeid,articleid" and "articleid,typeid" are different entries.
        list += (list.empty() ? "" : ",") + column[0].text();
      }
      lists.insert(list);
    }
    return lists;
  } catch (const std::exception&) {
  }
  try {
    ResultSet indexes = db.Run("select indexdef from pg_indexes where tablename = ?", {Variant(table)});
    for (const auto& row : indexes.rows) {
      // "CREATE INDEX name ON public.learning USING btree (typeid, articleid)"
      const std::string def = row[0].text();
      // Takes what stands between the last pair of parentheses and drops spaces and quotes, so
      // "(typeid, articleid)" becomes "typeid,articleid", the same form the SQLite branch builds.
      const size_t open = def.rfind('('), close = def.rfind(')');
      if (open == std::string::npos || close < open) continue;
      std::string list;
      for (char c : def.substr(open + 1, close - open - 1)) {
        if (c != ' ' && c != '"') list += c;
      }
      lists.insert(list);
    }
    return lists;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

void Check(const CatalogueLocation& where) {
  std::unique_ptr<DatabaseHandle> db = where.Open();
  std::vector<std::string> found;
  auto note = [&](std::string what) { found.push_back(std::move(what)); };

  std::set<std::string> categories;
  for (const auto& row : db->Run("select type from type", {}).rows) categories.insert(Label(row[0]));

  std::set<std::string> movies;
  const ResultSet learning = db->Run(
      "select articleid, title, typeid, canlook, movietype, onlinelook, softlevel "
      "from learning order by articleid",
      {});
  for (const auto& row : learning.rows) {
    const std::string movie = "movie " + Label(row[0]) + " (" + Label(row[1]) + ")";
    // The id is recorded before the tests, so a movie with a wrong code still counts as existing
    // and its episodes are not reported as well.
    movies.insert(Label(row[0]));
    if (!categories.contains(Label(row[2]))) {
      note(movie + ": category \"" + Label(row[2]) +
           "\" has no row in table type, so no category bar or all-movies page lists it");
    }
    const std::string canlook = Label(row[3]);
    // NULL has a message of its own because its effect on the listings is known; other values
    // outside 0, 1 and 3 share the next one.
    if (canlook == "NULL") {
      note(movie + ": canlook is NULL, which the listings treat as hidden (set 0, 1 or 3)");
    } else if (canlook != "0" && canlook != "1" && canlook != "3") {
      note(movie + ": canlook " + canlook + " is not a level the pages know (0, 1 or 3)");
    }
    const std::string movietype = Label(row[4]);
    if (movietype != "rm" && movietype != "md" && movietype != "mov") {
      note(movie + ": movietype \"" + movietype +
           "\" is not a player the pages know (rm, md or mov), so no player icon shows");
    }
    const std::string onlinelook = Label(row[5]);
    if (onlinelook != "0" && onlinelook != "1") {
      note(movie + ": onlinelook " + onlinelook + " is neither 1 (online) nor 0");
    }
    const std::string softlevel = Label(row[6]);
    // The length is tested first, which makes softlevel[0] valid to read and turns away "", "10"
    // and "NULL".
    if (softlevel.size() != 1 || softlevel[0] < '1' || softlevel[0] > '5') {
      note(movie + ": softlevel " + softlevel + " has no star image (1 to 5)");
    }
  }

  for (const auto& row : db->Run("select ID, nameid from movieurl order by ID", {}).rows) {
    if (!movies.contains(Label(row[1]))) {
      note("episode " + Label(row[0]) + ": nameid " + Label(row[1]) + " is no movie");
    }
  }

  for (const char* table : {"learning", "movieurl"}) {
    const auto lists = IndexedColumns(*db, table);
    if (!lists) {
      // This goes straight to the output and not through note, so a backend that cannot list its
      // indexes does not make the check fail.
      std::cout << "note: the indexes of " << table << " cannot be listed on this backend\n";
      continue;
    }
    for (const CatalogueIndex& index : CatalogueIndexes()) {
      std::string columns;
      for (const char* column : index.columns) {
        columns += (columns.empty() ? "" : ",") + std::string(column);
      }
      // The match is on the whole column list: an index on (typeid,articleid) does not stand in
      // for one on (typeid).
      if (std::string(index.table) == table && !lists->contains(columns)) {
        note(std::string("table ") + table + " has no index on (" + columns +
             "), which the page queries need");
      }
    }
  }

  for (const std::string& f : found) std::cout << f << "\n";
  if (!found.empty()) {
    throw std::runtime_error(std::to_string(found.size()) + " problem" +
                             (found.size() == 1 ? "" : "s") + " in " + where.Describe());
  }
  std::cout << "no problems in " << where.Describe() << " (" << categories.size()
            << " categories, " << movies.size() << " movies)\n";
}

}  // namespace

void AddCheckCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "check",
      "Find what the pages would show wrongly or slowly: episodes of no movie, movies of a "
      "category with no type row, codes the pages do not know, missing indexes; exit 1 when "
      "anything is found");
  // CLI11 keeps references to the bound members, and the callback runs after this function has
  // returned. The copy of the pointer in the lambda keeps them alive until then.
  auto line = std::make_shared<CatalogueOperands>();
  line->AddTo(*command, "[DBFILE]");
  command->callback([line] {
    // The operands are none, but the call is needed: it moves the first word into where.dbfile,
    // which Check reads, and it rejects extra words.
    line->Take(0, 0);
    Check(line->where);
  });
}

}  // namespace zelvo
