// The command line of a zelvo-catalogue command that takes operands after
// the catalogue ("import CATALOGUE IN", "set-movie CATALOGUE ID COLUMN=VALUE"):
// CATALOGUE is either the first word (a database file) or `--config FILE`,
// and the operands are the words that follow.
#ifndef ZELVO_TOOLS_CATALOGUE_CATALOGUE_OPERANDS_H_
#define ZELVO_TOOLS_CATALOGUE_CATALOGUE_OPERANDS_H_

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "tools/catalogue/catalogue_location.h"

namespace zelvo {

struct CatalogueOperands {
  CatalogueLocation where;
  std::vector<std::string> words;

  // --config and the positional words, described as `usage`
  // ("[DBFILE] IN").
  void AddTo(CLI::App& command, const std::string& usage);

  // Sets where from the words and returns the operands; throws
  // std::runtime_error unless there are from min to max of them.
  std::vector<std::string> Take(size_t min, size_t max);
};

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_CATALOGUE_OPERANDS_H_
