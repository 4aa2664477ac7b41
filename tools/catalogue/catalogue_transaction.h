// One transaction on a catalogue handle: begun at construction, rolled back
// at destruction unless committed, so that a command that fails half way
// leaves the catalogue as it was.
#ifndef ZELVO_TOOLS_CATALOGUE_CATALOGUE_TRANSACTION_H_
#define ZELVO_TOOLS_CATALOGUE_CATALOGUE_TRANSACTION_H_

#include "platform/database.h"

namespace zelvo {

class CatalogueTransaction {
 public:
  explicit CatalogueTransaction(DatabaseHandle& db) : db_(db) { db_.Run("begin transaction", {}); }
  ~CatalogueTransaction() {
    if (!done_) {
      try {
        db_.Run("rollback transaction", {});
      } catch (...) {  // the database is gone: nothing was committed
      }
    }
  }
  CatalogueTransaction(const CatalogueTransaction&) = delete;
  CatalogueTransaction& operator=(const CatalogueTransaction&) = delete;

  void Commit() {
    db_.Run("commit transaction", {});
    done_ = true;
  }

 private:
  DatabaseHandle& db_;
  bool done_ = false;
};

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_CATALOGUE_TRANSACTION_H_
