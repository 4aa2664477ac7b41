#include "platform/recordset.h"

#include <regex>

#include "platform/catalogue_failures.h"
#include "platform/connection.h"
#include "platform/data_failures.h"
#include "platform/database.h"
#include "values/failure.h"
#include "values/utf8.h"

namespace zelvo {

namespace {

// A statement run for the recordset; a failure is counted for the metrics.
ResultSet RunCounted(DatabaseHandle& db, std::string_view sql, const std::vector<Variant>& params) {
  try {
    return db.Run(sql, params);
  } catch (...) {
    CountCatalogueFailure(CatalogueFailure::kQuery);
    throw;
  }
}

}  // namespace

namespace {

// The table a "select ... from <table>" statement reads; "" for any other.
std::string TableOf(std::string_view sql) {
  static const std::regex kSelectFrom(R"(^\s*select\b[\s\S]*?\bfrom\s+([A-Za-z_][A-Za-z0-9_]*))",
                                      std::regex::icase);
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(sql.begin(), sql.end(), match, kSelectFrom)) return "";
  return match[1].str();
}

std::string QuotedName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

}  // namespace

void Recordset::Open(std::string_view sql, const Variant& active_connection, int cursor_type,
                     int lock_type, const std::vector<Variant>& params) {
  if (open_) throw Failure(kObjectOpen, "The recordset is already open");
  if (cursor_type < 0 || cursor_type > 3 || lock_type < 1 || lock_type > 4) {
    throw Failure(kWrongArguments, "Unknown cursor or lock type");
  }
  auto* connection = active_connection.is_object()
                         ? dynamic_cast<Connection*>(active_connection.object().get())
                         : nullptr;
  if (!connection) throw Failure(kWrongArguments, "The active connection is not a connection");
  Load(connection->handle(), sql, params);
  if (!open_) return;
  connection_ = active_connection;
  updatable_ = lock_type == kLockOptimistic;
  if (updatable_) table_ = TableOf(sql);
}

void Recordset::Load(DatabaseHandle& db, std::string_view sql, const std::vector<Variant>& params) {
  ResultSet result = RunCounted(db, sql, params);
  if (!result.has_columns) return;
  columns_ = std::move(result.columns);
  rows_ = std::move(result.rows);
  position_ = 0;
  open_ = true;
}

bool Recordset::Eof() const {
  RequireOpen();
  return rows_.empty() || position_ >= static_cast<int64_t>(rows_.size());
}

bool Recordset::Bof() const {
  RequireOpen();
  return rows_.empty() || position_ < 0;
}

void Recordset::MoveNext() {
  if (Eof()) throw Failure(kNoCurrentRecord, "Either BOF or EOF is True");
  ++position_;
}

void Recordset::Move(int64_t n) {
  RequireOpen();
  const auto size = static_cast<int64_t>(rows_.size());
  if (size == 0 || (n > 0 && Eof()) || (n < 0 && Bof())) {
    throw Failure(kNoCurrentRecord, "Either BOF or EOF is True");
  }
  if (n > 0) {
    position_ = n >= size - position_ ? size : position_ + n;
  } else if (n < 0) {
    position_ = n <= -(position_ + 1) ? -1 : position_ + n;
  }
}

int64_t Recordset::RecordCount() const {
  RequireOpen();
  return static_cast<int64_t>(rows_.size());
}

Variant Recordset::Bookmark() const {
  if (Bof() || Eof()) throw Failure(kNoCurrentRecord, "Either BOF or EOF is True");
  return Variant(position_ + 1);
}

Variant Recordset::Field(std::string_view name) const {
  RequireOpen();
  const size_t index = ColumnIndex(name);
  return CurrentRow()[index];
}

Variant Recordset::Field(int64_t position) const {
  RequireOpen();
  if (position < 0 || position >= static_cast<int64_t>(columns_.size())) {
    throw Failure(kNoSuchField, "Item cannot be found in the collection");
  }
  return CurrentRow()[static_cast<size_t>(position)];
}

void Recordset::SetField(std::string_view name, const Variant& value) {
  RequireOpen();
  if (!new_row_) throw Failure(kNotSupported, "Fields can only be written to a row started by AddNew");
  const size_t index = ColumnIndex(name);
  (*new_row_)[index] = value;
  assigned_[index] = true;
}

void Recordset::AddNew() {
  RequireOpen();
  if (!updatable_ || table_.empty()) {
    throw Failure(kNotSupported, "The recordset does not take new rows");
  }
  if (new_row_) Update();
  new_row_.emplace(columns_.size(), Variant::Null());
  assigned_.assign(columns_.size(), false);
}

void Recordset::Update() {
  RequireOpen();
  if (!updatable_) throw Failure(kNotSupported, "The recordset is read-only");
  if (!new_row_) return;
  std::string names;
  std::string marks;
  std::vector<Variant> values;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (!assigned_[i]) continue;
    names += (values.empty() ? "" : ",") + QuotedName(columns_[i]);
    marks += values.empty() ? "?" : ",?";
    values.push_back((*new_row_)[i]);
  }
  const std::string insert =
      values.empty() ? "insert into " + table_ + " default values"
                     : "insert into " + table_ + " (" + names + ") values (" + marks + ")";
  RunCounted(connection_.as<Connection>().handle(), insert, values);
  rows_.push_back(std::move(*new_row_));
  new_row_.reset();
  position_ = static_cast<int64_t>(rows_.size()) - 1;
}

void Recordset::Close() {
  RequireOpen();
  open_ = false;
  updatable_ = false;
  table_.clear();
  connection_ = Variant();
  columns_.clear();
  rows_.clear();
  position_ = 0;
  new_row_.reset();
  assigned_.clear();
}

void Recordset::RequireOpen() const {
  if (!open_) throw Failure(kObjectClosed, "Operation is not allowed when the object is closed");
}

size_t Recordset::ColumnIndex(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (EqualsIgnoreCase(columns_[i], name)) return i;
  }
  throw Failure(kNoSuchField, "Item cannot be found in the collection");
}

const std::vector<Variant>& Recordset::CurrentRow() const {
  if (new_row_) return *new_row_;
  if (rows_.empty() || position_ < 0 || position_ >= static_cast<int64_t>(rows_.size())) {
    throw Failure(kNoCurrentRecord, "Either BOF or EOF is True");
  }
  return rows_[static_cast<size_t>(position_)];
}

}  // namespace zelvo
