/*
 * Lets a command take its catalogue and its operands from one list of words. AddTo binds the
 * option and the list to the members, parsing fills them, and Take then splits them, so Take has
 * to run after parsing.
 */
#include "tools/catalogue/catalogue_operands.h"

#include <stdexcept>

namespace zelvo {

void CatalogueOperands::AddTo(CLI::App& command, const std::string& usage) {
  command.add_option("--config", where.config,
                     "a configuration file whose [catalogue] names the catalogue (any backend)");
  command.add_option("words", words, usage + " (DBFILE: the catalogue's SQLite file, unless --config)");
}

std::vector<std::string> CatalogueOperands::Take(size_t min, size_t max) {
  std::vector<std::string> operands = words;
  if (where.config.empty()) {
    if (operands.empty()) throw std::runtime_error("name the catalogue: DBFILE or --config FILE");
    where.dbfile = operands.front();
    // With --config no word is removed, so a path given as well counts as an operand. min and max
    // exclude DBFILE: Take(1, 1) accepts the two words "a.db in.csv" and returns "in.csv".
    operands.erase(operands.begin());
  }
  if (operands.size() < min || operands.size() > max) {
    throw std::runtime_error("expected " +
                             (min == max ? std::to_string(min)
                                         : std::to_string(min) + " to " + std::to_string(max)) +
                             " operands after the catalogue, got " +
                             std::to_string(operands.size()) + " (see --help)");
  }
  return operands;
}

}  // namespace zelvo
