// Translation of the pages' SQL Server forms, and the today range agreeing
// with the date-part test it replaces.
#include "platform/sql_dialect.h"

#include <sqlite3.h>

#include <chrono>

#include "catalogue_fixture.h"

namespace zelvo {
namespace {

// Pins down what the rewriting functions make of a statement: TranslateSql for one of three
// dialects, CountingSql for a row count and KeyedForm for the keys alone. The tables compare text,
// so spacing and letter case in the expected strings matter. The last two tests run on a real
// SQLite catalogue, because there the result counts rather than the wording: the same rows
// counted, and an index used. The statement below serves in both kinds.
constexpr const char* kTodayTest =
    "Select count(articleid) from learning where year(dateandtime)=year(getdate()) and "
    "month(dateandtime)=month(getdate()) and day(dateandtime)=day(getdate())";

// A leading top n moves to the end as limit n, ahead of a closing semicolon. count(articleid)
// becomes count(*) for SQLite but stays for PostgreSQL. The year, month and day comparisons with
// getdate() collapse into one range when they stand in that order, even with other spacing, letter
// case or a line break between them; year() outside such a test becomes a cast expression.
TEST(SqlDialectTest, TranslatesThePagesForms) {
  struct Case {
    const char* sql;
    const char* sqlite;
    // Bracketed names become double-quoted small letters here: PostgreSQL folds unquoted names to
    // small letters, and a quoted one must match that form. A quote inside the name is doubled, so
    // [a"b] becomes "a""b".
    const char* postgres;
  } cases[] = {
      {"select top 8 articleid,title from learning  where best=1 order by articleid desc",
       "select articleid,title from learning  where best=1 order by articleid desc limit 8",
       "select articleid,title from learning  where best=1 order by articleid desc limit 8"},
      {"SELECT TOP 1 articleid from learning where typeid=? order by articleid desc;",
       "SELECT articleid from learning where typeid=? order by articleid desc limit 1;",
       "SELECT articleid from learning where typeid=? order by articleid desc limit 1;"},
      {"select getdate()", "select datetime('now','localtime')", "select localtimestamp"},
      {"Select Count(articleid) from learning", "Select count(*) from learning",
       "Select Count(articleid) from learning"},
      {"select year(dateandtime), Month( dateandtime ), day(getdate()) from learning",
       "select cast(strftime('%Y',dateandtime) as integer), cast(strftime('%m', dateandtime ) as "
       "integer), cast(strftime('%d',datetime('now','localtime')) as integer) from learning",
       "select cast(extract(year from dateandtime) as integer), cast(extract(month from  "
       "dateandtime ) as integer), cast(extract(day from localtimestamp) as integer) from learning"},
      {kTodayTest,
       "Select count(*) from learning where (dateandtime >= date('now','localtime') and "
       "dateandtime < date('now','localtime','+1 day'))",
       "Select count(articleid) from learning where (dateandtime >= current_date and dateandtime < "
       "current_date + 1)"},
      {"select 1 from t where YEAR ( dateandtime ) = YEAR(GetDate())\n and month(dateandtime)="
       "month(getdate()) AND day(dateandtime) =day( getdate( ) ) or best=1",
       "select 1 from t where (dateandtime >= date('now','localtime') and dateandtime < "
       "date('now','localtime','+1 day')) or best=1",
       "select 1 from t where (dateandtime >= current_date and dateandtime < current_date + 1) or "
       "best=1"},
      // Literals and quoted names are left alone; only a leading top counts.
      {"select * from learning where title = 'top 5 getdate() year(x)' and \"year\"=1",
       "select * from learning where title = 'top 5 getdate() year(x)' and \"year\"=1",
       "select * from learning where title = 'top 5 getdate() year(x)' and \"year\"=1"},
      {"select [where] from learning", "select [where] from learning",
       "select \"where\" from learning"},
      {"Select [ID],[Where] From [Movieurl] where [a\"b]=1",
       "Select [ID],[Where] From [Movieurl] where [a\"b]=1",
       "Select \"id\",\"where\" From \"movieurl\" where \"a\"\"b\"=1"},
      {"update learning set hits=hits+1 where articleID=12",
       "update learning set hits=hits+1 where articleID=12",
       "update learning set hits=hits+1 where articleID=12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(TranslateSql(c.sql, SqlDialect::kSqlite), c.sqlite);
    EXPECT_EQ(TranslateSql(c.sql, SqlDialect::kPostgres), c.postgres);
    // The pages are written for SQL Server, so that dialect gives the statement back unchanged.
    EXPECT_EQ(TranslateSql(c.sql, SqlDialect::kSqlServer), c.sql);
  }
}

// Where the parameter markers of a statement stand: each "?" outside string
// literals, as a driver looking for markers counts them.
size_t MarkersOutsideLiterals(const std::string& sql) {
  size_t markers = 0;
  bool in_literal = false;
  for (char c : sql) {
    // A quote doubled inside a literal flips the flag twice and so leaves it as it was: in 'a''?'
    // the marker is still taken as text.
    if (c == '\'') in_literal = !in_literal;
    if (c == '?' && !in_literal) ++markers;
  }
  return markers;
}

TEST(SqlDialectTest, LikeKeepsItsMeaningOnPostgres) {
  const std::string search =
      TranslateSql("select * from learning where title Like ? order by articleid",
                   SqlDialect::kPostgres);
  // Both sides read with Latin capitals in their small form, then a regular
  // expression match; the search text is still the one bound parameter.
  EXPECT_TRUE(search.starts_with("select * from learning where translate(title, 'ABC"))
      << search;
  EXPECT_NE(search.find(") ~ (select case when q.p is null"), std::string::npos);
  EXPECT_NE(search.find("translate(cast(? as text), 'ABC"), std::string::npos);
  EXPECT_TRUE(search.ends_with(" order by articleid"));
  // The page binds one value, so a second marker would ask for a parameter that is not there. The
  // rewrite can refer to the value as q.p instead of repeating the marker.
  EXPECT_EQ(MarkersOutsideLiterals(search), 1u);
  EXPECT_EQ(search.find("\\''"), std::string::npos) << "no literal ends in a backslash";

  // Left alone are a like with an escape clause, a pattern that is a function call and the word
  // like inside a literal; these must come back byte for byte.
  struct Case {
    const char* sql;
    const char* starts;  // the translation begins so; nullptr: left as it is
  } cases[] = {
      {"select 1 from t where name not like '%a%'", "select 1 from t where translate(name, '"},
      {"select 1 from t where t.[where] LIKE ?", "select 1 from t where translate(t.\"where\", '"},
      {"select 1 from t where title like 'a!%' escape '!'", nullptr},
      {"select 1 from t where title like upper(?)", nullptr},
      {"select 'x like y' from t", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const std::string translated = TranslateSql(c.sql, SqlDialect::kPostgres);
    if (!c.starts) {
      EXPECT_EQ(translated, c.sql);
      continue;
    }
    EXPECT_TRUE(translated.starts_with(c.starts)) << translated;
    EXPECT_EQ(translated.find(" like "), std::string::npos);
  }
  // The negation moves into the operator: not like turns into !~, which is why the first case
  // above starts with translate(name and has no not before the operator.
  EXPECT_NE(TranslateSql("select 1 from t where name not like ?", SqlDialect::kPostgres)
                .find(") !~ (select"),
            std::string::npos);
  // SQLite's LIKE is replaced by a function of the handle, not by text.
  EXPECT_EQ(TranslateSql("select * from learning where title Like ?", SqlDialect::kSqlite),
            "select * from learning where title Like ?");
}

// A closing order by is dropped along with the semicolon after it. It stays beside limit or top,
// where the order decides which rows are taken, and inside a subquery or a literal, where it is
// not the statement's own order.
TEST(SqlDialectTest, CountingLeavesOutAnOrderThatCannotChangeTheCount) {
  struct Case {
    const char* sql;
    const char* counting;
  } cases[] = {
      {"select * from learning where canlook<>3 order by articleid desc",
       "select count(*) from (select * from learning where canlook<>3) counted"},
      {"select * from learning where typeid=? order by articleid desc;\n",
       "select count(*) from (select * from learning where typeid=?) counted"},
      {"select articleid from learning order by hits desc limit 30",
       "select count(*) from (select articleid from learning order by hits desc limit 30) counted"},
      {"select top 8 articleid from learning order by articleid desc",
       "select count(*) from (select top 8 articleid from learning order by articleid desc) "
       "counted"},
      {"select * from (select * from learning order by hits) t where title='order by x'",
       "select count(*) from (select * from (select * from learning order by hits) t where "
       "title='order by x') counted"},
      {"select * from type", "select count(*) from (select * from type) counted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(CountingSql(c.sql), c.counting);
  }
}

// Only a statement whose rows are rows of its one table, in the order of one
// column, has a statement of their keys; whether that column is the
// table's key is for the database to say.
TEST(SqlDialectTest, KeyedFormIsTheStatementOfTheKeysOfTheSameRows) {
  // A star select from one plain table name, ordered by one bare column, has a keyed form with the
  // star replaced by that column. A closing semicolon and clauses inside parentheses or literals
  // do not stand in the way. Refused are a limit, a second table, an alias, grouping, union,
  // distinct, a second order column, a qualified one and an open parenthesis, as well as a
  // statement without order by.
  struct Case {
    const char* sql;
    const char* keys;  // "" when the statement has no keyed form
  } cases[] = {
      {"select * from learning where title Like ? order by articleid",
       "select articleid from learning where title Like ? order by articleid"},
      {"SELECT * FROM learning WHERE typeid=? and canlook<>3 ORDER BY articleid DESC;",
       "SELECT articleid FROM learning WHERE typeid=? and canlook<>3 ORDER BY articleid DESC;"},
      {"select * from learning order by articleid",
       "select articleid from learning order by articleid"},
      {"select * from learning where articleid in (select nameid from movieurl group by nameid "
       "order by nameid) order by articleid",
       "select articleid from learning where articleid in (select nameid from movieurl group by "
       "nameid order by nameid) order by articleid"},
      {"select * from learning where title='order by x' order by articleid",
       "select articleid from learning where title='order by x' order by articleid"},
      {"select * from learning where title Like ?", ""},
      {"select * from learning order by hits desc, articleid", ""},
      {"select * from learning order by articleid limit 5", ""},
      {"select * from learning, type where type=typeid order by articleid", ""},
      {"select * from learning join type on type=typeid order by articleid", ""},
      {"select * from learning l where l.hits>0 order by articleid", ""},
      {"select * from learning group by typeid order by articleid", ""},
      {"select * from learning union select * from learning order by articleid", ""},
      {"select title from learning order by articleid", ""},
      {"select distinct * from learning order by articleid", ""},
      {"select * from learning order by learning.articleid", ""},
      {"select * from learning where (hits>0 order by articleid", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const std::optional<KeyedSql> keyed = KeyedForm(c.sql);
    EXPECT_EQ(keyed ? keyed->keys : "", c.keys);
    if (keyed) {
      // The cases that have a form share one table and key, so fixed names do; a case on another
      // table would need fields for them.
      EXPECT_EQ(keyed->table, "learning");
      EXPECT_EQ(keyed->key, "articleid");
    }
  }
}

// Local date and time a number of seconds from now.
std::string LocalTimeFromNow(int64_t seconds) {
  const std::time_t t = std::time(nullptr) + seconds;
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0, so January 2001 is held as 101 and 0.
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec}
      .IsoText();
}

class TodayRangeTest : public CatalogueTest {};

TEST_F(TodayRangeTest, CountsWhatTheDatePartTestCounts) {
  const std::string today = Date::Now().IsoText().substr(0, 10);
  // Three fall on today, its first and last second among them; one day either way, 400 days back
  // and 2001 fall outside.
  const std::string dates[] = {
      today + " 00:00:00", today + " 12:30:00", today + " 23:59:59",
      LocalTimeFromNow(-86400), LocalTimeFromNow(86400), LocalTimeFromNow(-86400 * 400),
      "2001-01-01 00:00:00"};
  int64_t id = 0;
  for (const std::string& date : dates) {
    ++id;
    AddMovie(id, "片" + std::to_string(id), "动作片", date);
  }
  // Row 7, the one from 2001, loses its date: a comparison with null is not true, so neither form
  // of the test may count it.
  Run("update learning set dateandtime=null where articleid=7");

  // The same test in another order is translated part by part, not into the range.
  const char* date_parts =
      "select count(articleid) from learning where day(dateandtime)=day(getdate()) and "
      "month(dateandtime)=month(getdate()) and year(dateandtime)=year(getdate())";
  // Guards the comparison below: if this order were folded into the range as well, both counts
  // would come from the same condition and agree without proving anything.
  ASSERT_EQ(TranslateSql(date_parts, SqlDialect::kSqlite).find(">="), std::string::npos);
  const int64_t by_parts = Run(date_parts).rows.at(0).at(0).integer_value();
  // Three of the seven rows are from today; the fixed number keeps two equally wrong counts from
  // passing.
  EXPECT_EQ(by_parts, 3);
  EXPECT_EQ(Run(kTodayTest).rows.at(0).at(0).integer_value(), by_parts);
}

TEST_F(TodayRangeTest, TheIndexServesTheRange) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  const std::string plan_sql = "explain query plan " + TranslateSql(kTodayTest, SqlDialect::kSqlite);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, plan_sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
  std::string plan;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    // Column 3 of explain query plan is the readable detail. Its pointer holds good until the next
    // step, and += copies the text before that.
    plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
  }
  // The statement has to go first: sqlite3_close refuses a handle that still has one open.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  // Both bounds must show in the index search. With the column wrapped in strftime, as the part by
  // part translation has it, SQLite could not search this index by date.
  EXPECT_NE(plan.find("learning_dateandtime (dateandtime>? AND dateandtime<?)"), std::string::npos)
      << plan;
}

}  // namespace
}  // namespace zelvo
