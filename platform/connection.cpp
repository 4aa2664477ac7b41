/*
 * Borrows a pooled handle while the connection is open and runs statements through it. Close and
 * handle() fail when nothing is borrowed; Close and the destructor give the handle back by the
 * same path.
 */
#include "platform/connection.h"

#include "platform/catalogue_failures.h"
#include "platform/data_failures.h"
#include "platform/database.h"
#include "platform/handle_pool.h"
#include "platform/recordset.h"
#include "values/failure.h"

namespace zelvo {

Connection::Connection(Backend backend) : backend_(backend) {}

Connection::~Connection() {
  if (pooled_) GiveBack();
}

void Connection::Open(std::string_view connection_string) {
  if (pooled_) throw Failure(kObjectOpen, "The connection is already open");
  try {
    pooled_ = HandlePool::Instance().Acquire(backend_, connection_string);
  } catch (...) {
    CountCatalogueFailure(CatalogueFailure::kConnect);
    throw;
  }
  pooled_->handle->ShareReads();
}

std::shared_ptr<Recordset> Connection::Execute(std::string_view sql) {
  auto recordset = std::make_shared<Recordset>();
  recordset->Load([&] { return handle().OpenRead(sql); });
  return recordset;
}

void Connection::Close() {
  if (!pooled_) throw Failure(kObjectClosed, "The connection is closed");
  GiveBack();
}

void Connection::GiveBack() noexcept {
  // Waiting for writes, closing cursors and ending the shared reads all need the handle, so the
  // pointer is reset last: from then on the pool may lend the handle to another connection.
  pooled_->handle->AwaitWrites();
  pooled_->handle->CloseCursors();
  pooled_->handle->EndSharedReads();
  pooled_.reset();
}

bool Connection::is_open() const { return pooled_ != nullptr; }

DatabaseHandle& Connection::handle() {
  if (!pooled_) throw Failure(kObjectClosed, "The connection is closed");
  return *pooled_->handle;
}

}  // namespace zelvo
