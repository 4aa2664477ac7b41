#include "platform/postgres_like.h"

#include "platform/like_pattern.h"
#include "values/utf8.h"

namespace zelvo {
namespace {

// translate(x, capitals, small letters): the case folding of like_pattern.
std::string Folded(std::string_view operand) {
  static const std::string kArguments = [] {
    std::string capitals, small;
    for (const CodePointRange& r : kFoldedCapitals) {
      for (char32_t c = r.first; c <= r.last; ++c) {
        AppendUtf8(capitals, c);
        AppendUtf8(small, FoldLatinCase(c));
      }
    }
    return ", '" + capitals + "', '" + small + "')";
  }();
  return "translate(" + std::string(operand) + kArguments;
}

// The regular expression of pattern p, built by the database. The pattern
// is cut into classes ("[...]", "[^...]") and single characters; "%" and
// "_" become ".*" and ".", ASCII punctuation is escaped, a class keeps its
// set with "\" and "[" escaped inside it, and the whole is anchored. A Null
// pattern gives Null, as LIKE does. No literal here holds a "?" or ends in
// a backslash, so a driver that looks for parameter markers reads the text
// alike whether or not it takes backslashes in literals for escapes.
constexpr std::string_view kRegexOfPattern = R"sql((select case when q.p is null then null else '^(' || coalesce((select string_agg(case
 when x.t = '%' then '.*'
 when x.t = '_' then '.'
 when x.t = '[]' then '$.'
 when x.t = '[^]' then '.'
 when length(x.t) > 1 and substr(x.t, 2, 1) = '^' then '[^' || regexp_replace(substr(x.t, 3, length(x.t) - 3), '([\\[])', '\\\1', 'g') || ']'
 when length(x.t) > 1 then '[' || regexp_replace(substr(x.t, 2, length(x.t) - 2), '([\\[])', '\\\1', 'g') || ']'
 when ascii(x.t) < 128 and x.t !~ '[[:alnum:]]' then chr(92) || x.t
 else x.t end, '' order by m.n)
 from regexp_matches(q.p, '\[\^{0,1}[^]]*\]|.', 'g') with ordinality as m(a, n), lateral (select m.a[1]) as x(t)), '') || ')$' end
 from (select PATTERN) as q(p)))sql";

}  // namespace

std::string PostgresLike(std::string_view value, std::string_view pattern, bool negated) {
  std::string regex(kRegexOfPattern);
  regex.replace(regex.find("PATTERN"), 7, Folded("cast(" + std::string(pattern) + " as text)"));
  return Folded(value) + (negated ? " !~ " : " ~ ") + regex;
}

}  // namespace zelvo
