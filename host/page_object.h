// The base of the eight page classes: page variables, the request's platform
// objects and the two error modes every page procedure runs in.
//
// Page variables are an ordered table of variant slots, declared once per
// class with ZELVO_PAGE_VARIABLES; get, let and set by name or by position
// are derived from that table. All slots start Empty and are cleared when
// the object is destroyed, which releases any connection or recordset held.
//
// Error modes. AspClassInit runs in resume-next mode after its prologue: the
// page body is a sequence of guarded units (Do, Write, If, While), and a
// unit that fails is abandoned, its failure kept as the current error, and
// the next unit runs. Page functions run in handler mode (Handled): the
// first failure ends the function, is logged with the page's label, and the
// function returns what it had assigned to its result. The page-end failure
// passes every handler unlogged.
#ifndef ZELVO_HOST_PAGE_OBJECT_H_
#define ZELVO_HOST_PAGE_OBJECT_H_

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/page_context.h"
#include "values/failure.h"
#include "values/variant.h"

namespace zelvo {

class Connection;
class Recordset;

class PageObject : public Object {
 public:
  // Binds the thread's PageContext. page_name labels the page's log lines.
  PageObject(std::string_view page_name, std::span<const std::string_view> variable_names);
  // Releases the thread's PageContext, then the page variables.
  ~PageObject() override;
  PageObject(const PageObject&) = delete;
  PageObject& operator=(const PageObject&) = delete;

  // Writes the complete page for the current request. Returns normally in
  // every case.
  virtual void AspClassInit() = 0;

  // The property surface of the page variables.
  size_t variable_count() const { return names_.size(); }
  std::string_view variable_name(size_t position) const { return names_[position]; }
  // Position of a variable by name, without regard to case.
  std::optional<size_t> variable_position(std::string_view name) const;
  const Variant& Get(size_t position) const;
  // Assigns a value; fails (13) when given an object reference.
  void Let(size_t position, Variant value);
  // Assigns an object reference (or Nothing); fails (13) for any other value.
  void Set(size_t position, Variant object);
  // By name; fail (438) for a name the class does not have.
  const Variant& Get(std::string_view name) const;
  void Let(std::string_view name, Variant value);
  void Set(std::string_view name, Variant object);

  std::string_view page_name() const { return page_name_; }

  // ---- The page body's units (resume-next mode) ----

  // Runs one statement; a failure is kept as the current error and skipped.
  template <class F>
  void Do(F&& statement) noexcept {
    try {
      statement();
    } catch (...) {
      Remember();
    }
  }
  // Writes text, or the value a callable yields; a failure writes nothing.
  void Write(std::string_view text) noexcept;
  // Writes the field of that name of the recordset holder holds, as
  // Write([&] { return Field(holder, name); }) does, without copying it.
  void WriteField(const Variant& holder, std::string_view name) noexcept;
  template <class F>
    requires std::invocable<F&>
  void Write(F&& value) noexcept {
    Do([&] { response().Write(Variant(value())); });
  }
  // A condition of a conditional branch: a failing condition runs its
  // branch, as if it were true.
  template <class F>
  bool If(F&& condition) noexcept {
    try {
      return Variant(condition()).truth();
    } catch (...) {
      Remember();
      return true;
    }
  }
  // A loop condition: a failing condition ends the loop.
  template <class F>
  bool While(F&& condition) noexcept {
    try {
      return Variant(condition()).truth();
    } catch (...) {
      Remember();
      return false;
    }
  }
  // Ends the page early: ends the response and raises the page end, whose
  // only effect here is the current error. The caller then returns.
  void EndPage() noexcept;
  // Sends the visitor to url and ends the page as EndPage does.
  void RedirectPage(std::string_view url) noexcept;

  // The current error of resume-next mode: 0 when none.
  int32_t error_number() const { return error_number_; }
  void ClearError() { error_number_ = 0; }

  // ---- Handler mode ----

  // Runs body(result) as a page procedure named procedure. A failure ends
  // it and logs "\<page>, <procedure>: <description>"; the page end passes
  // unlogged. Returns result as assigned before any failure.
  template <class F>
  Variant Handled(std::string_view procedure, F&& body) {
    Variant result;
    try {
      body(result);
    } catch (const Failure& f) {
      if (f.number() == kPageEndNumber) throw;
      LogFailure(procedure, f.description());
    } catch (const std::exception& e) {
      LogFailure(procedure, e.what());
    } catch (...) {
      LogFailure(procedure, "Unknown failure");
    }
    return result;
  }

  // ---- The platform objects ----

  // Fail (91) when the thread's PageContext lacks the object.
  Request& request() const;
  Response& response() const;
  Server& server() const;

  // The connection or recordset a page variable holds; fails (91) when it
  // holds nothing, (13) when it holds something else.
  Connection& connection(size_t position) const;
  Recordset& recordset(size_t position) const;

 protected:
  Variant& var(size_t position) { return slots_[position]; }
  const Variant& var(size_t position) const { return slots_[position]; }

  // The connection prologue: in handler mode writes text_before (if any),
  // assigns the four connection settings and builds `connstr`; then, in
  // resume-next mode, creates and opens `conn`. When the catalogue cannot be
  // opened the page writes "！" and ends. Returns whether the page body may
  // go on.
  bool Prologue(std::string_view text_before = {});

  // The HTTP status of a page that wrote the failure mark because the
  // catalogue could not be reached, and of one that names no movie.
  static constexpr int kCatalogueUnreachableStatus = 503;
  static constexpr int kNotFoundStatus = 404;

  // Logs a failure of a procedure of this page.
  void LogFailure(std::string_view procedure, std::string_view description) const noexcept;

 private:
  void Remember() noexcept;
  // Tells the host that the page could not reach the catalogue: the status
  // of the answer, and one line of the server's log naming the cause.
  void ReportUnreachableCatalogue(std::string_view cause) noexcept;

  std::string page_name_;
  std::span<const std::string_view> names_;
  std::vector<Variant> slots_;
  // The context of the thread that made the object, the only one it is
  // used on: read through here rather than looked up as a thread-local at
  // every write of the page.
  PageContext* const context_;
  int32_t error_number_ = 0;
};

}  // namespace zelvo

// The variables every page begins with, in this order.
#define ZELVO_COMMON_VARIABLES(X) \
  X(connstr) X(db) X(sqlserver) X(sqluid) X(sqlpwd) X(sqldatabase) X(conn)

#define ZELVO_VARIABLE_SLOT(name) v_##name,
#define ZELVO_VARIABLE_NAME(name) #name,

namespace zelvo::common {
// Positions of the common variables, the same in every page class.
enum Slot : size_t { ZELVO_COMMON_VARIABLES(ZELVO_VARIABLE_SLOT) kCount };
}  // namespace zelvo::common

// Declares, inside a page class, the slots v_<name> of the common variables
// followed by those of LIST, and the table kVariableNames of their names.
#define ZELVO_PAGE_VARIABLES(LIST)                                                      \
 public:                                                                                \
  enum Slot : size_t {                                                                  \
    ZELVO_COMMON_VARIABLES(ZELVO_VARIABLE_SLOT) LIST(ZELVO_VARIABLE_SLOT) kSlotCount \
  };                                                                                    \
  static constexpr std::string_view kVariableNames[] = {                               \
      ZELVO_COMMON_VARIABLES(ZELVO_VARIABLE_NAME) LIST(ZELVO_VARIABLE_NAME)};

#endif  // ZELVO_HOST_PAGE_OBJECT_H_
