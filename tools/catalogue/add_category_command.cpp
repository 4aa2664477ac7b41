/*
 * Registers the add-category subcommand, whose callback checks the name, then opens the catalogue
 * and adds one row to table type. The duplicate check, the choice of number and the insert share
 * one transaction, and Commit is reached when none of them has thrown.
 */
#include <iostream>
#include <memory>

#include "tools/catalogue/catalogue_edits.h"
#include "tools/catalogue/catalogue_operands.h"
#include "tools/catalogue/catalogue_transaction.h"
#include "tools/catalogue/commands.h"

namespace zelvo {

void AddCategoryCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand("add-category", "Add a category (a row of table type)");
  // The callback runs after this function has returned, so it shares ownership of the operands.
  auto line = std::make_shared<CatalogueOperands>();
  line->AddTo(*command, "[DBFILE] NAME");
  command->callback([line] {
    const std::vector<std::string> name = line->Take(1, 1);
    const CatalogueTable& table = *FindCatalogueTable("type");
    Assignments row = ParseAssignments(table, {"type=" + name[0]});
    std::unique_ptr<DatabaseHandle> db = line->where.Open();
    CatalogueTransaction transaction(*db);
    if (!db->Run("select typeid from type where type = ?", {Variant(name[0])}).rows.empty()) {
      throw std::runtime_error("there is a category \"" + name[0] + "\" already");
    }
    const int64_t number = NextNumber(*db, table);
    // The key is put in here because ParseAssignments refuses it as an assignment.
    row.emplace(row.begin(), table.Find("typeid"), Variant(number));
    InsertNumberedRow(*db, table, row);
    transaction.Commit();
    std::cout << "added category " << number << ": " << name[0] << "\n";
  });
}

}  // namespace zelvo
