// The catalogue connection object the pages create as "adodb.connection".
//
// `Open` takes a database handle from the process-wide pool kept per
// connection string (a fresh one only when the pool has none idle); `Close`
// and destruction return it, closing the recordsets still open on it first.
// While it is open its reads share one read transaction (see
// DatabaseHandle::ShareReads), which ends before the handle goes back.
// One Connection is used by one thread at a time.
#ifndef ZELVO_PLATFORM_CONNECTION_H_
#define ZELVO_PLATFORM_CONNECTION_H_

#include <memory>
#include <string_view>

#include "platform/data_source.h"
#include "values/variant.h"

namespace zelvo {

class DatabaseHandle;
class Recordset;
struct PooledHandle;

class Connection : public Object {
 public:
  explicit Connection(Backend backend);
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens the catalogue named by an ODBC-style connection string
  // ("driver={sql server};server=...;uid=...;pwd=...;database=...;").
  // Fails (3705) when already open, and when the database cannot be reached;
  // the failure's description never holds the connection string.
  void Open(std::string_view connection_string);

  // Runs one SQL text and returns its rows, read whole, as an open,
  // read-only recordset.
  std::shared_ptr<Recordset> Execute(std::string_view sql);

  // Closes the recordsets still open on the connection and returns the
  // handle to the pool. Fails (3704) when not open.
  void Close();

  bool is_open() const;

  // The open handle; fails (3704) when not open.
  DatabaseHandle& handle();

 private:
  // Closes the recordsets, ends the shared reads and returns the handle.
  void GiveBack() noexcept;

  Backend backend_;
  std::unique_ptr<PooledHandle> pooled_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_CONNECTION_H_
