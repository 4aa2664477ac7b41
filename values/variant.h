// The variant value every page variable, request item and field holds.
//
// A value is Empty (never assigned, absent), Null (an SQL NULL), an integer,
// a floating number, text (UTF-8), a date, a truth value or an object
// reference. The free functions below are the operators the pages use; each
// follows the rules the pages were written against:
//   - concatenation turns both sides into text (Empty and Null give "");
//   - a Null condition is false; any comparison with Null gives Null;
//   - Empty compares equal to "" and to 0;
//   - arithmetic treats Empty as 0 and converts numeric text to a number;
//   - lengths and "first n characters" count code points, not bytes.
// Operations that cannot be carried out throw Failure (host/failure.h) with
// the number the platform would give (13 type mismatch, 11 division by zero,
// 6 overflow, 91 object not set).
#ifndef ZELVO_VALUES_VARIANT_H_
#define ZELVO_VALUES_VARIANT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>

#include "values/date.h"

namespace zelvo {

// Anything a page variable can refer to: connections, recordsets, the
// platform objects. Destroying the last reference releases the object.
class Object {
 public:
  virtual ~Object() = default;
};

class Variant {
 public:
  enum class Kind { kEmpty, kNull, kInteger, kDouble, kText, kDate, kBoolean, kObject };

  Variant() = default;
  Variant(int v) : value_(static_cast<int64_t>(v)) {}
  Variant(int64_t v) : value_(v) {}
  Variant(double v) : value_(v) {}
  Variant(bool v) : value_(v) {}
  Variant(const char* v) : value_(std::string(v)) {}
  Variant(std::string v) : value_(std::move(v)) {}
  Variant(std::string_view v) : value_(std::string(v)) {}
  Variant(Date v) : value_(v) {}
  Variant(std::shared_ptr<Object> v) : value_(std::move(v)) {}

  static Variant Null() {
    Variant v;
    v.value_ = NullTag{};
    return v;
  }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool is_empty() const { return kind() == Kind::kEmpty; }
  bool is_null() const { return kind() == Kind::kNull; }
  bool is_text() const { return kind() == Kind::kText; }
  bool is_object() const { return kind() == Kind::kObject; }
  bool is_numeric() const {
    return kind() == Kind::kInteger || kind() == Kind::kDouble || kind() == Kind::kBoolean;
  }

  // The text of the value as concatenation and writing see it.
  // Throws for an object reference.
  std::string text() const;

  // The value as a number: Empty is 0, numeric text is parsed. Throws 13 for
  // Null, non-numeric text and objects.
  double number() const;
  // The value rounded to a whole number (halves to even), as integer
  // division and Mod see their operands. Throws 13 or 6 (overflow).
  int64_t whole() const;

  // The value as a condition: Null and Empty are false, numbers are true when
  // not 0, "True"/"False" and numeric text are read. Throws 13 otherwise.
  bool truth() const;

  // The referenced object, or nullptr when this is not an object reference
  // (an object reference to nothing is an Object kind holding nullptr).
  const std::shared_ptr<Object>& object() const;

  // The object cast to T; throws 91 when there is none, 13 when it is another kind.
  template <class T>
  T& as() const;

  int64_t integer_value() const { return std::get<int64_t>(value_); }
  double double_value() const { return std::get<double>(value_); }
  const std::string& text_value() const { return std::get<std::string>(value_); }
  Date date_value() const { return std::get<Date>(value_); }
  bool bool_value() const { return std::get<bool>(value_); }

 private:
  struct NullTag {};
  std::variant<std::monostate, NullTag, int64_t, double, std::string, Date, bool,
               std::shared_ptr<Object>>
      value_;
};

// An object reference to nothing, as `Set x = Nothing` stores it.
inline Variant Nothing() { return Variant(std::shared_ptr<Object>()); }

// Number of code points of the value's text; Null for Null.
Variant Len(const Variant& v);
// The first n code points of the value's text; Null for Null.
Variant Left(const Variant& v, int64_t n);
// The value's text with every `from` replaced by `to`; throws 94 for Null.
std::string Replace(const Variant& v, std::string_view from, std::string_view to);
// Text concatenation (&).
std::string Concat(const Variant& a, const Variant& b);

// Comparison; the result is Null when either side is Null, else a truth value.
Variant Equal(const Variant& a, const Variant& b);
Variant NotEqual(const Variant& a, const Variant& b);
Variant Less(const Variant& a, const Variant& b);
Variant LessEqual(const Variant& a, const Variant& b);
Variant Greater(const Variant& a, const Variant& b);
Variant GreaterEqual(const Variant& a, const Variant& b);

// Arithmetic; Null in gives Null out.
Variant Add(const Variant& a, const Variant& b);
Variant Subtract(const Variant& a, const Variant& b);
Variant Multiply(const Variant& a, const Variant& b);
Variant IntegerDivide(const Variant& a, const Variant& b);
Variant Mod(const Variant& a, const Variant& b);

// Text of a number: integers in decimal; others in the shortest form that
// reads back the same (at most 15 significant digits).
std::string NumberText(double v);

// Parses the numeric text the platform accepts: optional blanks, sign,
// digits with an optional fraction and exponent. nullopt when not a number.
std::optional<double> ParseNumber(std::string_view text);

}  // namespace zelvo

#include "values/failure.h"

namespace zelvo {

template <class T>
T& Variant::as() const {
  Object* held = kind() == Kind::kObject ? std::get<std::shared_ptr<Object>>(value_).get() : nullptr;
  if (!held) throw Failure(91, "Object variable not set");
  // Pages reach their recordsets for every field: an object of exactly T,
  // the usual case, is told by its type alone.
  if (typeid(*held) == typeid(T)) return static_cast<T&>(*held);
  T* p = dynamic_cast<T*>(held);
  if (!p) throw Failure(13, "Type mismatch");
  return *p;
}

}  // namespace zelvo

#endif  // ZELVO_VALUES_VARIANT_H_
