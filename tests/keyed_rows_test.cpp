// A listing of one table in the order of its key is read again from the
// keys a handle remembers: the same rows in the same order as the statement
// gives, each read as it stands now, after any commit, by the catalogue's
// writer or by another program, whether it changes what the listing shows or
// which rows it lists.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "platform/group_commit.h"

namespace zelvo {
namespace {

struct Case {
  const char* name;
  const char* change;
  bool by_other;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Forty-eight movies; the listing shows every eighth (1, 9, 17, ..., 41), so
// that it steps over many rows for each it shows, as a title search does.
const Case kCases[] = {
    {"ViewCounted", "update learning set hits=hits+5 where articleid=9", false},
    {"TitleNowMatches", "update learning set title='a2' where articleid=2", false},
    {"TitleNoLongerMatches", "update learning set title='b9' where articleid=9", false},
    {"ListedTitleChanged", "update learning set title='a9x' where articleid=9", false},
    {"MovieAdded", "insert into learning (articleid, title, typeid) values (49, 'a49', 't')",
     false},
    {"MovieRemoved", "delete from learning where articleid=1", false},
    {"ReferrerAdded", "insert into comeform (comeform, userid) values ('x', 'y')", false},
    {"OtherCountsAView", "update learning set hits=hits+5 where articleid=17", true},
    {"OtherChangesATitle", "update learning set title='b17' where articleid=17", true},
    {"OtherChangesAListedTitle", "update learning set title='a17x' where articleid=17", true},
    {"OtherAddsAMovie", "insert into learning (articleid, title, typeid) values (0, 'a0', 't')",
     true},
};

constexpr const char* kListing = "select * from learning where title Like ? order by articleid";
constexpr const char* kTruth =
    "select articleid, title, hits from learning where title like '%a%' order by articleid";

class KeyedRowsTest : public CatalogueTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    service_.emplace(GroupCommitOptions{});  // before the first handle
    for (int id = 1; id <= 48; ++id) {
      AddMovie(id, (id % 8 == 1 ? "a" : "b") + std::to_string(id), "t");
    }
    Run("update learning set hits=articleid*10");
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other_), SQLITE_OK);
    sqlite3_busy_timeout(other_, 5000);
  }
  void TearDown() override {
    service_.reset();
    sqlite3_close(other_);
    CatalogueTest::TearDown();
  }

  // The first `rows` rows (all: -1) as a page reads them, one
  // "id:title:hits;" each, then the recordset's count.
  std::string Listing(int rows) {
    Connection page(Backend::kSqlite);
    page.Open(ConnectionText());
    Recordset rs;
    rs.Open(kListing, Variant(std::shared_ptr<Object>(&page, [](Object*) {})), kOpenKeyset,
            kLockReadOnly, {Variant("%a%")});
    std::string out;
    const std::string count = rs.Eof() ? "" : " of " + std::to_string(rs.RecordCount());
    for (int i = 0; !rs.Eof() && i != rows; ++i, rs.MoveNext()) {
      out += rs.Field("articleid").text() + ":" + rs.Field("title").text() + ":" +
             rs.Field("hits").text() + ";";
    }
    return out + count;
  }

  // The same, as the file says now.
  std::string Truth(int rows) {
    std::string out;
    int count = 0;
    EachRowNow(kTruth, [&](const std::vector<std::string>& fields) {
      if (rows < 0 || count < rows) out += fields[0] + ":" + fields[1] + ":" + fields[2] + ";";
      ++count;
    });
    return count ? out + " of " + std::to_string(count) : out;
  }

  // Gives each row of sql as the file says now, its fields as text, to f.
  template <class F>
  void EachRowNow(const char* sql, F f) {
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other_, sql, -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> fields;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        fields.emplace_back(text ? text : "");
      }
      f(fields);
    }
    sqlite3_finalize(stmt);
  }

  void Change(const Case& c) {
    if (c.by_other) {
      ASSERT_EQ(sqlite3_exec(other_, c.change, nullptr, nullptr, nullptr), SQLITE_OK);
    } else {
      Connection page(Backend::kSqlite);
      page.Open(ConnectionText());
      page.handle().Run(c.change, {});
    }
  }

  std::optional<GroupCommitService> service_;
  sqlite3* other_ = nullptr;
};

TEST_P(KeyedRowsTest, ReadAgainAfterACommitAsTheStatementGivesThem) {
  // Two rows, then all of them: the second read goes on past the keys the
  // first one left; the third and fourth read from the keys alone.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Listing(2), Truth(2)) << "round " << round;
    EXPECT_EQ(Listing(-1), Truth(-1)) << "round " << round;
  }
  Change(GetParam());
  for (int rows : {2, -1, 1, 5, -1}) EXPECT_EQ(Listing(rows), Truth(rows)) << rows << " rows";
}

// A row read again by its key is read with the fields the pages asked for
// so far: one asked for the first time partway through the rows, or after
// going back to the first, is still that row's.
TEST_F(KeyedRowsTest, AFieldFirstAskedForAtAnyRowIsThatRows) {
  Run("update learning set name='n'||articleid, content='c'||(articleid*3)");
  for (int read = 0; read < 2; ++read) EXPECT_EQ(Listing(-1), Truth(-1));  // keys remembered
  const auto read = [](Recordset& rs, int row) {
    std::string out = rs.Field("title").text();
    if (row >= 2) out += ":" + rs.Field("hits").text();
    if (row >= 4) out += ":" + rs.Field("articleid").text() + ":" + rs.Field("name").text();
    return out + ";";
  };
  std::string expected;
  std::string first_again;
  int row = 0;
  EachRowNow("select title, hits, articleid, name, content from learning "
             "where title like '%a%' order by articleid",
             [&](const std::vector<std::string>& fields) {
               expected += fields[0];
               if (row >= 2) expected += ":" + fields[1];
               if (row >= 4) expected += ":" + fields[2] + ":" + fields[3];
               expected += ";";
               if (row == 0) first_again = fields[4] + ":" + fields[3] + ":" + fields[0];
               ++row;
             });
  ASSERT_EQ(expected.substr(0, 3), "a1;");

  const Variant page = OpenConnection();
  Recordset rs;
  rs.Open(kListing, page, kOpenKeyset, kLockReadOnly, {Variant("%a%")});
  std::string out;
  for (int row = 0; !rs.Eof(); ++row, rs.MoveNext()) out += read(rs, row);
  EXPECT_EQ(out, expected);
  rs.Move(-rs.RecordCount());  // back to the first
  EXPECT_EQ(rs.Field("content").text() + ":" + rs.Field("name").text() + ":" +
                rs.Field("title").text(),
            first_again);
}

// Rows remembered by their keys take a bounded room in the handle: the rows
// past it are read each time, and a listing still open when the room is
// found full and begun again still gives each row's own fields.
TEST_F(KeyedRowsTest, RowsPastTheRoomForThemAreStillTheirOwn) {
  Run("update learning set content=substr(printf('%.*c', 6000, 'x'), 1, 4000 + articleid)");
  std::string truth;
  EachRowNow("select articleid, length(content) from learning where title like '%' "
             "order by articleid",
             [&](const std::vector<std::string>& fields) { truth += fields[0] + ":" + fields[1] + ";"; });
  // From the first row to the end, then back to the first.
  const auto rows = [](Recordset& rs) {
    std::string out;
    for (; !rs.Eof(); rs.MoveNext()) {
      out += rs.Field("articleid").text() + ":" + Len(rs.Field("content")).text() + ";";
    }
    rs.Move(-rs.RecordCount());
    return out;
  };
  const Variant page = OpenConnection();
  for (int round = 0; round < 3; ++round) {
    Recordset first, second;
    first.Open(kListing, page, kOpenKeyset, kLockReadOnly, {Variant("%")});
    EXPECT_EQ(rows(first), truth) << "round " << round;
    second.Open(kListing, page, kOpenKeyset, kLockReadOnly, {Variant("%")});
    EXPECT_EQ(rows(second), truth) << "round " << round;
    EXPECT_EQ(rows(first), truth) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, KeyedRowsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvo
