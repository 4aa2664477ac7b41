#include "values/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "values/utf8.h"

namespace zelvo {
namespace {

// Being noreturn, this can end a value-returning function such as text() or number() with no
// return after it.
[[noreturn]] void TypeMismatch() { throw Failure(13, "Type mismatch"); }
[[noreturn]] void InvalidNull() { throw Failure(94, "Invalid use of Null"); }

// Days from 1899-12-30, the platform's date serial, with the time as fraction.
double DateSerial(const Date& d) {
  // Counts days with years that start in March, so a leap day falls at the end of its year. The
  // constant offset in the result cancels when two counts are subtracted. For 1900-01-01 at noon
  // the difference is 2 and the time adds 43200 / 86400, giving 2.5.
  auto days_from_civil = [](int y, int m, int dd) {
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 to land in the right
    // 400-year block.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  const double days = days_from_civil(d.year, d.month, d.day) - days_from_civil(1899, 12, 30);
  return days + (d.hour * 3600 + d.minute * 60 + d.second) / 86400.0;
}

// f called with the value's text; text the value holds is not copied first.
template <class F>
auto WithText(const Variant& v, F&& f) {
  // Null would arrive here as "", so callers that must return Null test for it first. For other
  // kinds the converted string lives only until f returns.
  if (v.is_text()) return f(std::string_view(v.text_value()));
  const std::string text = v.text();
  return f(std::string_view(text));
}

template <class T>
int ThreeWay(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Three-way comparison of two non-Null values by the platform's rules.
int Compare(const Variant& a, const Variant& b) {
  using K = Variant::Kind;
  // Two integers compare as integers: as doubles, those past 2^53 that
  // differ could compare equal. Also the common case (a row counter).
  if (a.kind() == K::kInteger && b.kind() == K::kInteger) {
    return ThreeWay(a.integer_value(), b.integer_value());
  }
  if (a.is_object() || b.is_object()) TypeMismatch();
  const bool a_text = a.is_text(), b_text = b.is_text();
  if (a.is_empty() && b.is_empty()) return 0;
  if (a_text || b_text) {
    if ((a_text || a.is_empty()) && (b_text || b.is_empty())) {
      const std::string_view x = a.is_empty() ? std::string_view() : a.text_value();
      const std::string_view y = b.is_empty() ? std::string_view() : b.text_value();
      return ThreeWay(x.compare(y), 0);
    }
    // A number is less than any text.
    return a_text ? 1 : -1;
  }
  auto numeric = [](const Variant& v) {
    return v.kind() == K::kDate ? DateSerial(v.date_value()) : v.number();
  };
  return ThreeWay(numeric(a), numeric(b));
}

template <class Pred>
Variant Comparison(const Variant& a, const Variant& b, Pred pred) {
  // Tested before Compare, so Null against an object gives Null, not a type mismatch.
  if (a.is_null() || b.is_null()) return Variant::Null();
  return Variant(pred(Compare(a, b)));
}

// Goes by kind, not value: a double holding 2.0 is not integral, so adding 1 to it stays a double.
bool IsIntegral(const Variant& v) {
  return v.kind() == Variant::Kind::kInteger || v.kind() == Variant::Kind::kBoolean ||
         v.is_empty();
}

// Operand of arithmetic: integers stay integers; text becomes a number.
struct Operand {
  bool integral;
  int64_t i;
  double d;
};

Operand ToOperand(const Variant& v) {
  if (v.kind() == Variant::Kind::kInteger) return {true, v.integer_value(), 0};
  if (IsIntegral(v)) {
    const int64_t i = static_cast<int64_t>(v.number());
    return {true, i, 0};
  }
  const double d = v.number();
  // Whole numeric text counts as an integer, so "12" + 1 gives the integer 13, while "1.5" stays a
  // double. The bound keeps to magnitudes where a double holds every whole number exactly.
  if (v.is_text() && std::floor(d) == d && std::fabs(d) < 9.0e15) {
    return {true, static_cast<int64_t>(d), 0};
  }
  return {false, 0, d};
}

template <class IntOp, class DoubleOp>
Variant Arithmetic(const Variant& a, const Variant& b, IntOp int_op, DoubleOp double_op) {
  if (a.is_null() || b.is_null()) return Variant::Null();
  const Operand x = ToOperand(a), y = ToOperand(b);
  if (x.integral && y.integral) {
    int64_t r;
    // int_op returns false on overflow; the operation is then repeated in doubles, giving an
    // approximate result instead of an error.
    if (!int_op(x.i, y.i, &r)) return Variant(double_op(double(x.i), double(y.i)));
    return Variant(r);
  }
  return Variant(double_op(x.integral ? double(x.i) : x.d, y.integral ? double(y.i) : y.d));
}

}  // namespace

std::optional<double> ParseNumber(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  s = s.substr(b, e - b);
  if (s.empty()) return std::nullopt;
  std::string t(s);
  // from_chars does not accept a leading plus sign, so it is removed first.
  if (t[0] == '+') t.erase(0, 1);
  if (t.empty()) return std::nullopt;
  // Only decimal forms: no hexadecimal, infinity or NaN.
  for (char c : t) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'e' ||
          c == 'E' || c == '+')) {
      return std::nullopt;
    }
  }
  double v = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The pointer check rejects leftovers, as in "12-3", and the error check rejects values out of
  // range, such as "1e999".
  if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

std::string NumberText(double v) {
  if (std::floor(v) == v && std::fabs(v) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    // Negative zero prints as "-0" and is shown as plain 0.
    return std::string(buf) == "-0" ? "0" : buf;
  }
  char buf[40];
  // Tries growing precision until the text reads back equal: 0.1 stops at one digit. One third
  // never matches and keeps all 15 digits.
  for (int precision = 1; precision <= 15; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*G", precision, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

std::string Variant::text() const {
  switch (kind()) {
    case Kind::kEmpty:
    case Kind::kNull: return std::string();
    case Kind::kInteger: return std::to_string(integer_value());
    case Kind::kDouble: return NumberText(double_value());
    case Kind::kText: return text_value();
    case Kind::kDate: return date_value().GeneralText();
    case Kind::kBoolean: return bool_value() ? "True" : "False";
    case Kind::kObject: break;
  }
  TypeMismatch();
}

double Variant::number() const {
  switch (kind()) {
    case Kind::kEmpty: return 0;
    case Kind::kNull: InvalidNull();
    case Kind::kInteger: return static_cast<double>(integer_value());
    case Kind::kDouble: return double_value();
    // True is -1, so True + 1 gives 0.
    case Kind::kBoolean: return bool_value() ? -1 : 0;
    case Kind::kDate: return DateSerial(date_value());
    case Kind::kText:
      if (auto n = ParseNumber(text_value())) return *n;
      break;
    case Kind::kObject: break;
  }
  TypeMismatch();
}

int64_t Variant::whole() const {
  // Returned directly, since a trip through double would lose digits of large integers.
  if (kind() == Kind::kInteger) return integer_value();
  const double d = std::nearbyint(number());  // the default mode rounds halves to even
  // Written as a negated range so that NaN, which fails both comparisons, also throws instead of
  // reaching the cast.
  if (!(d >= -9.2e18 && d <= 9.2e18)) throw Failure(6, "Overflow");
  return static_cast<int64_t>(d);
}

bool Variant::truth() const {
  switch (kind()) {
    case Kind::kEmpty:
    case Kind::kNull: return false;
    case Kind::kText: {
      const std::string& t = text_value();
      // The two words are tried before number(), which would throw for them.
      if (EqualsIgnoreCase(t, "true")) return true;
      if (EqualsIgnoreCase(t, "false")) return false;
      return number() != 0;
    }
    case Kind::kObject: TypeMismatch();
    default: return number() != 0;
  }
}

const std::shared_ptr<Object>& Variant::object() const {
  // The function returns a reference, so the empty result needs an object that outlives the call.
  static const std::shared_ptr<Object> none;
  if (kind() != Kind::kObject) return none;
  return std::get<std::shared_ptr<Object>>(value_);
}

Variant Len(const Variant& v) {
  if (v.is_null()) return Variant::Null();
  return Variant(static_cast<int64_t>(WithText(v, CodePointCount)));
}

Variant Left(const Variant& v, int64_t n) {
  if (v.is_null()) return Variant::Null();
  if (n < 0) throw Failure(5, "Invalid procedure call or argument");
  return Variant(
      WithText(v, [n](std::string_view text) { return FirstCodePoints(text, n); }));
}

std::string Replace(const Variant& v, std::string_view from, std::string_view to) {
  if (v.is_null()) InvalidNull();
  std::string s = v.text();
  // An empty pattern matches at every position without advancing pos, so the loop would never end.
  if (from.empty()) return s;
  std::string out;
  size_t pos = 0;
  // The search resumes after each match in the source, so inserted text is not scanned again:
  // replacing "aa" with "b" in "aaa" gives "ba".
  for (size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(s, pos, hit - pos).append(to);
  }
  out.append(s, pos, std::string::npos);
  return out;
}

std::string Concat(const Variant& a, const Variant& b) { return a.text() + b.text(); }

Variant Equal(const Variant& a, const Variant& b) {
  return Comparison(a, b, [](int c) { return c == 0; });
}
Variant NotEqual(const Variant& a, const Variant& b) {
  return Comparison(a, b, [](int c) { return c != 0; });
}
Variant Less(const Variant& a, const Variant& b) {
  return Comparison(a, b, [](int c) { return c < 0; });
}
Variant LessEqual(const Variant& a, const Variant& b) {
  return Comparison(a, b, [](int c) { return c <= 0; });
}
Variant Greater(const Variant& a, const Variant& b) {
  return Comparison(a, b, [](int c) { return c > 0; });
}
Variant GreaterEqual(const Variant& a, const Variant& b) {
  return Comparison(a, b, [](int c) { return c >= 0; });
}

Variant Add(const Variant& a, const Variant& b) {
  return Arithmetic(
      a, b, [](int64_t x, int64_t y, int64_t* r) { return !__builtin_add_overflow(x, y, r); },
      [](double x, double y) { return x + y; });
}

Variant Subtract(const Variant& a, const Variant& b) {
  return Arithmetic(
      a, b, [](int64_t x, int64_t y, int64_t* r) { return !__builtin_sub_overflow(x, y, r); },
      [](double x, double y) { return x - y; });
}

Variant Multiply(const Variant& a, const Variant& b) {
  return Arithmetic(
      a, b, [](int64_t x, int64_t y, int64_t* r) { return !__builtin_mul_overflow(x, y, r); },
      [](double x, double y) { return x * y; });
}

Variant IntegerDivide(const Variant& a, const Variant& b) {
  if (a.is_null() || b.is_null()) return Variant::Null();
  // Rounding comes before the zero test, so a divisor of 0.4 counts as zero. The quotient
  // truncates toward zero: -7 by 2 gives -3.
  const int64_t x = a.whole(), y = b.whole();
  if (y == 0) throw Failure(11, "Division by zero");
  return Variant(x / y);
}

Variant Mod(const Variant& a, const Variant& b) {
  if (a.is_null() || b.is_null()) return Variant::Null();
  const int64_t x = a.whole(), y = b.whole();
  if (y == 0) throw Failure(11, "Division by zero");
  // The remainder takes the sign of the left operand: -7 Mod 3 gives -1.
  return Variant(x % y);
}

}  // namespace zelvo
