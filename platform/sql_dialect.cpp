/*
 * Rewrites and examines SQL by splitting it into tokens, without parsing it in full. TranslateSql
 * hands the text to a Translator, whose Emit walks a range of tokens, replaces the forms it knows
 * and copies the rest, calling itself for the argument of a date function and for both sides of a
 * like. CountingSql and KeyedForm use the same tokenizer but follow the depth of parentheses, to
 * tell the outer statement's clauses from a subquery's. Tokens are views into the text they were
 * split from, so that text must outlive them.
 */
#include "platform/sql_dialect.h"

#include <vector>

#include "platform/postgres_like.h"
#include "values/utf8.h"

namespace zelvo {

namespace {

struct Token {
  enum Kind { kWord, kNumber, kString, kQuotedName, kBracketName, kSpace, kPunct } kind;
  std::string_view text;
};

// Bytes from 0x80 up count, so a name with UTF-8 letters stays one word. The parameter is unsigned
// because a plain char may be negative there.
bool IsWordByte(unsigned char c) {
  return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c >= 0x80;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits sql into tokens; an unterminated literal runs to the end.
std::vector<Token> Tokenize(std::string_view sql) {
  // Every byte of sql lands in exactly one token, in order, so joining the texts gives sql back.
  // Emit, the offsets in CountingSql and the keys of KeyedForm rest on this.
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < sql.size()) {
    const size_t start = i;
    const char c = sql[i];
    Token::Kind kind;
    if (c == '\'' || c == '"') {
      kind = c == '\'' ? Token::kString : Token::kQuotedName;
      for (++i; i < sql.size(); ++i) {
        if (sql[i] == c) {
          // A doubled quote stands for one quote inside the literal: 'it''s' is a single token,
          // not two.
          if (i + 1 < sql.size() && sql[i + 1] == c) {
            ++i;
            continue;
          }
          ++i;
          break;
        }
      }
    } else if (c == '[') {
      kind = Token::kBracketName;
      const size_t close = sql.find(']', i);
      i = close == std::string_view::npos ? sql.size() : close + 1;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      kind = Token::kSpace;
      while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '\n')) ++i;
    } else if (IsDigit(c)) {
      kind = Token::kNumber;
      while (i < sql.size() && IsDigit(sql[i])) ++i;
    } else if (IsWordByte(static_cast<unsigned char>(c))) {
      kind = Token::kWord;
      while (i < sql.size() && IsWordByte(static_cast<unsigned char>(sql[i]))) ++i;
    } else {
      kind = Token::kPunct;
      ++i;
    }
    tokens.push_back({kind, sql.substr(start, i - start)});
  }
  return tokens;
}

class Translator {
 public:
  Translator(std::string_view sql, SqlDialect dialect) : tokens_(Tokenize(sql)), dialect_(dialect) {}

  std::string Run() {
    std::string limit;
    size_t begin = NextSolid(0);
    if (IsWord(begin, "select")) {
      const size_t top = NextSolid(begin + 1);
      const size_t count = NextSolid(top + 1);
      // For "select top 5 title from movie;" the two Emit calls give "select " and "title from
      // movie;", and WithLimit makes it "select title from movie limit 5;".
      if (IsWord(top, "top") && count < tokens_.size() && tokens_[count].kind == Token::kNumber) {
        limit = std::string(tokens_[count].text);
        // Keep "select" and the blank after it; drop "top N" and its blank.
        std::string out = Emit(0, top);
        out += Emit(NextSolid(count + 1), tokens_.size());
        return WithLimit(std::move(out), limit);
      }
    }
    return Emit(0, tokens_.size());
  }

 private:
  // The first token at or after i that is not blank space.
  size_t NextSolid(size_t i) const {
    while (i < tokens_.size() && tokens_[i].kind == Token::kSpace) ++i;
    return i;
  }

  bool IsWord(size_t i, std::string_view word) const {
    return i < tokens_.size() && tokens_[i].kind == Token::kWord &&
           EqualsIgnoreCase(tokens_[i].text, word);
  }

  bool IsPunct(size_t i, char c) const {
    return i < tokens_.size() && tokens_[i].kind == Token::kPunct && tokens_[i].text[0] == c;
  }

  // The index of the ")" that closes the "(" at open, or npos.
  size_t Closing(size_t open) const {
    // Parentheses within string literals and quoted names do not count, as they are part of those
    // tokens and not punctuation.
    int depth = 0;
    for (size_t i = open; i < tokens_.size(); ++i) {
      if (IsPunct(i, '(')) ++depth;
      if (IsPunct(i, ')') && --depth == 0) return i;
    }
    return std::string::npos;
  }

  // When the tokens from i spell `pattern` (blanks aside, any case), the
  // index just past the match; npos otherwise.
  size_t Match(size_t i, std::string_view pattern) const {
    for (const Token& want : Tokenize(pattern)) {
      // Blanks are skipped before each wanted token but not after the last, so the blank that
      // follows a match is still there to be copied. The match looks at the whole statement: a
      // caller working on a range must check that the result does not pass its end.
      if (want.kind == Token::kSpace) continue;
      i = NextSolid(i);
      if (i >= tokens_.size() || tokens_[i].kind != want.kind ||
          !EqualsIgnoreCase(tokens_[i].text, want.text)) {
        return std::string::npos;
      }
      ++i;
    }
    return i;
  }

  std::string Now() const {
    // SQLite's 'now' is UTC until 'localtime' shifts it.
    return dialect_ == SqlDialect::kSqlite ? "datetime('now','localtime')" : "localtimestamp";
  }

  std::string TodayRange() const {
    // The range takes in today's midnight and leaves out tomorrow's, so no time of the day is
    // missed, whatever its fraction of a second.
    if (dialect_ == SqlDialect::kSqlite) {
      return "(dateandtime >= date('now','localtime') and "
             "dateandtime < date('now','localtime','+1 day'))";
    }
    return "(dateandtime >= current_date and dateandtime < current_date + 1)";
  }

  std::string DatePart(std::string_view part, const std::string& inner) const {
    std::string name = AsciiLower(part);
    // strftime gives text such as "05"; the cast makes it the number 5, so that it compares equal
    // to a number. Callers pass only year, month or day, and day is what remains in the last
    // branch.
    if (dialect_ == SqlDialect::kSqlite) {
      const char* format = name == "year" ? "'%Y'" : name == "month" ? "'%m'" : "'%d'";
      return "cast(strftime(" + std::string(format) + "," + inner + ") as integer)";
    }
    return "cast(extract(" + name + " from " + inner + ") as integer)";
  }

  std::string Emit(size_t begin, size_t end) const {
    static constexpr std::string_view kToday =
        "year(dateandtime)=year(getdate()) and month(dateandtime)=month(getdate()) and "
        "day(dateandtime)=day(getdate())";
    std::string out;
    for (size_t i = begin; i < end;) {
      const Token& t = tokens_[i];
      if (t.kind == Token::kWord) {
        // Must come before the single date parts below: they would consume the leading
        // year(dateandtime), and the whole test could no longer be recognised.
        if (const size_t past = Match(i, kToday); past != std::string::npos && past <= end) {
          out += TodayRange();
          i = past;
          continue;
        }
        if (const size_t past = Match(i, "count(articleid)");
            dialect_ == SqlDialect::kSqlite && past != std::string::npos && past <= end) {
          out += "count(*)";
          i = past;
          continue;
        }
        if (const size_t past = Match(i, "getdate()"); past != std::string::npos && past <= end) {
          out += Now();
          i = past;
          continue;
        }
        // Without a parenthesis after it, the word is copied as it stands, so a column named year
        // survives. The argument goes through Emit again: for SQLite, year(getdate()) becomes
        // cast(strftime('%Y',datetime('now','localtime')) as integer).
        if (IsWord(i, "year") || IsWord(i, "month") || IsWord(i, "day")) {
          const size_t open = NextSolid(i + 1);
          const size_t close = IsPunct(open, '(') ? Closing(open) : std::string::npos;
          if (close != std::string::npos && close < end) {
            out += DatePart(t.text, Emit(open + 1, close));
            i = close + 1;
            continue;
          }
        }
      }
      if (dialect_ == SqlDialect::kPostgres) {
        if (const size_t past = TranslateLike(i, end, out); past != std::string::npos) {
          i = past;
          continue;
        }
      }
      if (t.kind == Token::kBracketName && dialect_ == SqlDialect::kPostgres) {
        // SQL Server matches names without regard to case; PostgreSQL's
        // tables were made with unquoted, so lower-case, names.
        out += '"';
        for (char c : AsciiLower(t.text.substr(1, t.text.size() - 2))) {
          out += c;
          if (c == '"') out += '"';
        }
        out += '"';
      } else {
        out += t.text;
      }
      ++i;
    }
    return out;
  }

  bool IsName(size_t i) const {
    return i < tokens_.size() &&
           (tokens_[i].kind == Token::kWord || tokens_[i].kind == Token::kQuotedName ||
            tokens_[i].kind == Token::kBracketName);
  }

  // "name [not] like operand", the name possibly qualified ("t.title") and
  // the operand one token (a "?", a literal, a name), with no escape
  // clause: appends its PostgreSQL form to out and returns the index past
  // it; npos, appending nothing, for anything else.
  size_t TranslateLike(size_t i, size_t end, std::string& out) const {
    // In "f(x) not like 'a'" the token before like is the word not; taken for the name, it would
    // be compared as if it were a column.
    if (!IsName(i) || IsWord(i, "not") || IsWord(i, "like")) return std::string::npos;
    size_t name_end = i + 1;
    while (IsPunct(name_end, '.') && IsName(name_end + 1)) name_end += 2;
    size_t like = NextSolid(name_end);
    const bool negated = IsWord(like, "not");
    if (negated) like = NextSolid(like + 1);
    if (!IsWord(like, "like")) return std::string::npos;
    const size_t operand = NextSolid(like + 1);
    // The test against end also stops the recursion: the Emit calls below come back here for the
    // same name with a range that ends before the operand, and must get npos.
    if (operand >= end || !(IsName(operand) || IsPunct(operand, '?') ||
                            tokens_[operand].kind == Token::kString)) {
      return std::string::npos;
    }
    const size_t after = NextSolid(operand + 1);
    // An escape clause changes how the pattern is read, and a parenthesis or dot means that the
    // operand is longer than one token.
    if (IsWord(after, "escape") || IsPunct(after, '(') || IsPunct(after, '.')) {
      return std::string::npos;
    }
    out += PostgresLike(Emit(i, name_end), Emit(operand, operand + 1), negated);
    return operand + 1;
  }

  // Appends " limit N" before any trailing blanks and semicolons.
  static std::string WithLimit(std::string sql, const std::string& limit) {
    size_t end = sql.size();
    while (end > 0 && (sql[end - 1] == ';' || sql[end - 1] == ' ' || sql[end - 1] == '\t' ||
                       sql[end - 1] == '\r' || sql[end - 1] == '\n')) {
      --end;
    }
    // A limit placed after the semicolon would fall outside the statement.
    return sql.substr(0, end) + " limit " + limit + sql.substr(end);
  }

  std::vector<Token> tokens_;
  SqlDialect dialect_;
};

}  // namespace

std::string TranslateSql(std::string_view sql, SqlDialect dialect) {
  if (dialect == SqlDialect::kSqlServer) return std::string(sql);
  return Translator(sql, dialect).Run();
}

}  // namespace zelvo

namespace zelvo {

std::string CountingSql(std::string_view sql) {
  const std::vector<Token> tokens = Tokenize(sql);
  const auto is_word = [&](size_t i, std::string_view word) {
    return i < tokens.size() && tokens[i].kind == Token::kWord &&
           EqualsIgnoreCase(tokens[i].text, word);
  };
  size_t end = sql.size();
  // An "order by" inside parentheses, as in a subquery or a window, is passed over, since the text
  // is cut from this offset to its end.
  size_t order_by = std::string::npos;  // offset of a top-level "order by"
  bool limited = false;
  int depth = 0;
  size_t offset = 0;
  for (size_t i = 0; i < tokens.size(); offset += tokens[i].text.size(), ++i) {
    const Token& t = tokens[i];
    if (t.kind == Token::kPunct && t.text[0] == '(') ++depth;
    if (t.kind == Token::kPunct && t.text[0] == ')') --depth;
    if (depth != 0 || t.kind != Token::kWord) continue;
    // A column that happens to have one of these names also sets this; the order by is then merely
    // kept, which leaves the count right.
    if (is_word(i, "top") || is_word(i, "limit") || is_word(i, "offset") || is_word(i, "fetch")) {
      limited = true;
    }
    size_t next = i + 1;
    while (next < tokens.size() && tokens[next].kind == Token::kSpace) ++next;
    if (is_word(i, "order") && is_word(next, "by")) order_by = offset;
  }
  // With "select title from movie order by title;" the text is cut before order and its blank
  // trimmed, giving "select count(*) from (select title from movie) counted". SQL Server also
  // refuses an order by in a derived table that has no row limit.
  if (order_by != std::string::npos && !limited) end = order_by;
  while (end > 0 && (sql[end - 1] == ';' || sql[end - 1] == ' ' || sql[end - 1] == '\t' ||
                     sql[end - 1] == '\r' || sql[end - 1] == '\n')) {
    --end;
  }
  // The trailing semicolons had to go because the statement now stands inside parentheses; the
  // name after them is there because SQL Server demands one for a derived table.
  return "select count(*) from (" + std::string(sql.substr(0, end)) + ") counted";
}

std::optional<KeyedSql> KeyedForm(std::string_view sql) {
  const std::vector<Token> tokens = Tokenize(sql);
  std::vector<size_t> solid;  // the tokens that are not blanks
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != Token::kSpace) solid.push_back(i);
  }
  const auto is = [&](size_t k, Token::Kind kind) {
    return k < solid.size() && tokens[solid[k]].kind == kind;
  };
  const auto text = [&](size_t k) { return tokens[solid[k]].text; };
  const auto is_word = [&](size_t k, std::string_view word) {
    return is(k, Token::kWord) && EqualsIgnoreCase(text(k), word);
  };
  const auto is_punct = [&](size_t k, char c) { return is(k, Token::kPunct) && text(k)[0] == c; };
  size_t end = solid.size();
  while (end > 0 && is_punct(end - 1, ';')) --end;
  if (!is_word(0, "select") || !is_punct(1, '*') || !is_word(2, "from") || !is(3, Token::kWord)) {
    return std::nullopt;
  }
  const bool direction = is_word(end - 1, "asc") || is_word(end - 1, "desc");
  const size_t key = end - (direction ? 2 : 1);
  // The shortest form, "select * from T order by K", has K at position 6. Requiring "by" right
  // before K refuses several sort columns and a qualified one; requiring where or order at
  // position 4 refuses an alias or a second table.
  if (key < 6 || !is(key, Token::kWord) || !is_word(key - 1, "by") || !is_word(key - 2, "order") ||
      !(is_word(4, "where") || key - 2 == 4)) {
    return std::nullopt;
  }
  int depth = 0;
  for (size_t k = 4; k < key - 2; ++k) {
    if (is_punct(k, '(')) ++depth;
    if (is_punct(k, ')')) --depth;
    if (depth != 0) continue;
    // Matching by word alone can refuse a statement whose column has such a name, which costs only
    // the keyed form. Within parentheses these words belong to a subquery in the condition and do
    // no harm.
    for (std::string_view word : {"join", "group", "having", "union", "intersect", "except",
                                  "window", "limit", "offset", "order", "natural"}) {
      if (is_word(k, word)) return std::nullopt;
    }
    if (is_punct(k, ',')) return std::nullopt;
  }
  // With a parenthesis still open, the order by found above would lie inside it.
  if (depth != 0) return std::nullopt;
  KeyedSql keyed{std::string(text(3)), std::string(text(key)), ""};
  const size_t star = solid[1];
  for (size_t i = 0; i < tokens.size(); ++i) {
    // Only the star of the select list is replaced, by its index, so a multiplication stays:
    // "select * from movie where a * 2 > ? order by id" gives "select id from movie where a * 2 >
    // ? order by id". The placeholders keep their number and order, so the same parameters fit
    // both statements.
    keyed.keys += i == star ? std::string_view(keyed.key) : tokens[i].text;
  }
  return keyed;
}

std::string QuotedName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    // The name a"b becomes "a""b"; a single quote mark here would end the identifier early.
    if (c == '"') out += '"';
  }
  return out + "\"";
}

}  // namespace zelvo
