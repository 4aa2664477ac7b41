/*
 * Keeps a page's variables in slots parallel to a table of names and reaches the request's
 * platform objects through the thread's context. Access by name is turned into a position first,
 * so the range and type checks sit in the by-position overloads. Output goes through Do, which
 * turns a failure into the current error, and a later failure overwrites an earlier one.
 */
#include "host/page_object.h"

#include "host/error_log.h"
#include "platform/connection.h"
#include "platform/recordset_access.h"
#include "values/utf8.h"

namespace zelvo {
namespace {

template <class T>
T& Require(const std::shared_ptr<T>& object) {
  if (!object) throw Failure(91, "Object variable not set");
  return *object;
}

}  // namespace

// names_ only views the caller's table, which must outlive the object; page_name_ is a copy.
PageObject::PageObject(std::string_view page_name, std::span<const std::string_view> variable_names)
    : page_name_(page_name),
      names_(variable_names),
      slots_(variable_names.size()),
      context_(&ThreadPageContext()) {
  BindPageContext();
}

PageObject::~PageObject() {
  ReleasePageContext();
  // Each slot is cleared under its own try, so one failing release neither skips the remaining
  // slots nor escapes the destructor, which would end the process.
  for (Variant& slot : slots_) {
    try {
      slot = Variant();
    } catch (...) {
    }
  }
}

std::optional<size_t> PageObject::variable_position(std::string_view name) const {
  for (size_t p = 0; p < names_.size(); ++p) {
    if (EqualsIgnoreCase(names_[p], name)) return p;
  }
  return std::nullopt;
}

const Variant& PageObject::Get(size_t position) const {
  if (position >= slots_.size()) throw Failure(438, "Object doesn't support this property");
  return slots_[position];
}

void PageObject::Let(size_t position, Variant value) {
  if (position >= slots_.size()) throw Failure(438, "Object doesn't support this property");
  // The position is checked first: an object given for a position out of range fails with 438, not
  // 13.
  if (value.is_object()) throw Failure(13, "Type mismatch");
  slots_[position] = std::move(value);
}

void PageObject::Set(size_t position, Variant object) {
  if (position >= slots_.size()) throw Failure(438, "Object doesn't support this property");
  if (!object.is_object()) throw Failure(13, "Type mismatch");
  slots_[position] = std::move(object);
}

static size_t PositionOf(const PageObject& page, std::string_view name) {
  if (auto p = page.variable_position(name)) return *p;
  throw Failure(438, "Object doesn't support this property or method: " + std::string(name));
}

const Variant& PageObject::Get(std::string_view name) const { return Get(PositionOf(*this, name)); }
void PageObject::Let(std::string_view name, Variant value) {
  Let(PositionOf(*this, name), std::move(value));
}
void PageObject::Set(std::string_view name, Variant object) {
  Set(PositionOf(*this, name), std::move(object));
}

void PageObject::Write(std::string_view text) noexcept {
  // response() is called inside the unit, so a missing response becomes error 91 here instead of
  // escaping a noexcept function.
  Do([&] { response().Write(text); });
}

void PageObject::WriteField(const Variant& holder, std::string_view name) noexcept {
  Do([&] {
    AsRecordset(holder).UseField(name, [&](const Variant& value) { response().Write(value); });
  });
}

void PageObject::EndPage() noexcept {
  Do([&] { response().End(); });
  // A separate unit, so the page end becomes the current error even when End() itself failed.
  Do([] { throw PageEnd(); });
}

void PageObject::RedirectPage(std::string_view url) noexcept {
  Do([&] { response().Redirect(url); });
  Do([] { throw PageEnd(); });
}

Request& PageObject::request() const { return Require(context_->request); }
Response& PageObject::response() const { return Require(context_->response); }
Server& PageObject::server() const { return Require(context_->server); }

Connection& PageObject::connection(size_t position) const {
  return Get(position).as<Connection>();
}
Recordset& PageObject::recordset(size_t position) const { return Get(position).as<Recordset>(); }

void PageObject::LogFailure(std::string_view procedure, std::string_view description) const noexcept {
  // Building the message may throw, for instance when memory runs out; that log line is then
  // dropped.
  try {
    std::string message = "\\";
    message.append(page_name_).append(", ").append(procedure).append(": ").append(description);
    WriteLogLine(message);
  } catch (...) {
  }
}

void PageObject::Remember() noexcept {
  try {
    // Rethrows the exception being handled to sort it by type, so this must be called from within
    // a catch block; with no exception active, it would terminate the process.
    throw;
  } catch (const Failure& f) {
    error_number_ = f.number();
  } catch (...) {
    error_number_ = 440;  // a failure that carries no number of its own
  }
}

}  // namespace zelvo
