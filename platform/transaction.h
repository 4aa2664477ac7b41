// One transaction on a database handle, in the SQL every catalogue database
// takes as it stands ("begin transaction", "commit transaction", "rollback
// transaction"). Destroying a transaction that was not committed rolls it
// back, so a write that fails half-way leaves nothing behind.
#ifndef ZELVO_PLATFORM_TRANSACTION_H_
#define ZELVO_PLATFORM_TRANSACTION_H_

#include "platform/database.h"

namespace zelvo {

class Transaction {
 public:
  explicit Transaction(DatabaseHandle& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Makes the transaction's writes lasting; throws Failure when the database
  // refuses (they are then rolled back).
  void Commit();

 private:
  DatabaseHandle& db_;
  bool open_ = true;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_TRANSACTION_H_
