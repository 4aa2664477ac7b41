#include "platform/transaction.h"

namespace zelvo {

Transaction::Transaction(DatabaseHandle& db) : db_(db) { db_.Run("begin transaction", {}); }

Transaction::~Transaction() {
  if (!open_) return;
  try {
    db_.Run("rollback transaction", {});
  } catch (...) {
    // A broken connection has already lost the transaction.
  }
}

void Transaction::Commit() {
  db_.Run("commit transaction", {});
  open_ = false;
}

}  // namespace zelvo
