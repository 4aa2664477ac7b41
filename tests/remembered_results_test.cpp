// The small results a handle remembers (a recordset's count, a short read,
// the rows of a listing read to its end) are kept across commits that
// change nothing they read, and never answer after a commit that does: by
// the catalogue's writer, by another program, or by a statement a trigger
// added since makes do more than it says.
#include <sqlite3.h>

#include "catalogue_fixture.h"
#include "platform/group_commit.h"

namespace zelvo {
namespace {

// A change and what a remembered read answers after it.
struct Case {
  const char* name;
  const char* read;    // a count, read by a recordset and by Execute
  const char* change;  // written as a page writes, or by another program
  bool by_other;
  int64_t before;
  int64_t after;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Three movies with 0, 2 and 7 views; one referrer row.
const Case kCases[] = {
    {"ViewCountRaised", "select count(*) from learning", "update learning set hits=hits+1 where articleid=1",
     false, 3, 3},
    {"ViewCountRaisedReadsViews", "select count(*) from learning where hits>5",
     "update learning set hits=9 where articleid=2", false, 1, 2},
    {"MovieAdded", "select count(*) from learning",
     "insert into learning (articleid, title, typeid) values (4, 'd', '动作片')", false, 3, 4},
    {"MovieRemoved", "select count(*) from learning where typeid='动作片'",
     "delete from learning where articleid=3", false, 3, 2},
    {"ReferrerAdded", "select count(*) from comeform",
     "insert into comeform (comeform, userid) values ('x', 'y')", false, 1, 2},
    {"ReferrerAddedReadsMovies", "select count(*) from learning",
     "insert into comeform (comeform, userid) values ('x', 'y')", false, 3, 3},
    {"OtherRaisesViewCount", "select count(*) from learning where hits>5",
     "update learning set hits=9 where articleid=1", true, 1, 2},
    {"OtherAddsMovie", "select count(*) from learning",
     "insert into learning (articleid, title, typeid) values (4, 'd', '动作片')", true, 3, 4},
    {"OtherChangesAnotherTable", "select count(*) from learning where hits>5",
     "insert into comeform (comeform, userid) values ('x', 'y')", true, 1, 1},
};

class RememberedResultsTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    service_.emplace(GroupCommitOptions{});  // before the first handle
    AddMovie(1, "a", "动作片");
    AddMovie(2, "b", "动作片");
    AddMovie(3, "c", "动作片");
    Run("update learning set hits=articleid*articleid-2 where articleid>1");
    Run("insert into comeform (comeform, userid) values ('w', 'z')");
  }
  void TearDown() override {
    service_.reset();
    if (other_) sqlite3_close(other_);
    CatalogueTest::TearDown();
  }

  // Another program's write.
  void OtherWrites(const std::string& sql) {
    if (!other_) {
      ASSERT_EQ(sqlite3_open(path_.c_str(), &other_), SQLITE_OK);
      sqlite3_busy_timeout(other_, 5000);
    }
    ASSERT_EQ(sqlite3_exec(other_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other_);
  }

  // A page's write, through the catalogue's writer.
  void PageWrites(const std::string& sql) {
    Connection page(Backend::kSqlite);
    page.Open(ConnectionText());
    page.handle().Run(sql, {});
  }

  // What a page reads of a count: a recordset's count of the rows counted,
  // and the count Execute answers. The two the same, or -1.
  int64_t Read(const std::string& count) {
    const std::string rows = "select * from" + count.substr(count.find(" from") + 5);
    Connection page(Backend::kSqlite);
    page.Open(ConnectionText());
    Recordset rs;
    rs.Open(rows, Variant(std::shared_ptr<Object>(&page, [](Object*) {})), kOpenKeyset,
            kLockReadOnly);
    const int64_t counted = rs.RecordCount();
    const int64_t executed = page.Execute(count)->Field(int64_t{0}).integer_value();
    return counted == executed ? counted : -1;
  }

  // The listing of the rows a count counts, some of their fields in order.
  static std::string ListingOf(const std::string& count) {
    const std::string rest = count.substr(count.find(" from") + 5);
    return rest.find("comeform") != std::string::npos
               ? "select comeform, userid from" + rest + " order by comeform, userid"
               : "select articleid, title, hits from" + rest + " order by articleid";
  }

  // The rows of a listing as a page reads them, a recordset read to its
  // end: "1,a,0;2,b,2;". Each field as a page writes it, without a copy,
  // which is also what Field gives.
  std::string ReadListing(const std::string& listing) {
    const Variant page = OpenConnection();
    Recordset rs;
    rs.Open(listing, page, kOpenKeyset, kLockReadOnly);
    const std::vector<std::string_view> fields =
        listing.find("articleid") != std::string::npos
            ? std::vector<std::string_view>{"articleid", "title", "hits"}
            : std::vector<std::string_view>{"comeform", "userid"};
    std::string rows;
    for (; !rs.Eof(); rs.MoveNext()) {
      for (size_t f = 0; f < fields.size(); ++f) {
        std::string text;
        rs.UseField(fields[f], [&](const Variant& value) { text = value.text(); });
        EXPECT_EQ(text, rs.Field(fields[f]).text()) << fields[f];
        rows += text + (f + 1 < fields.size() ? "," : ";");
      }
    }
    return rows;
  }

  // The same rows as the file holds them, read by a connection of its own.
  std::string FileListing(const std::string& listing) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, listing.c_str(), -1, &stmt, nullptr), SQLITE_OK);
    std::string rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const int fields = sqlite3_column_count(stmt);
      for (int f = 0; f < fields; ++f) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, f));
        rows += std::string(text ? text : "") + (f + 1 < fields ? "," : ";");
      }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
  }

  std::optional<GroupCommitService> service_;
  sqlite3* other_ = nullptr;
};

class RememberedAcrossAChangeTest : public RememberedResultsTest,
                                    public ::testing::WithParamInterface<Case> {};

TEST_P(RememberedAcrossAChangeTest, AnswersAsTheCatalogueStandsAfterTheCommit) {
  const Case& c = GetParam();
  EXPECT_EQ(Read(c.read), c.before);
  if (c.by_other) {
    OtherWrites(c.change);
  } else {
    PageWrites(c.change);
  }
  EXPECT_EQ(Read(c.read), c.after);
}

// A listing is remembered once it has been read to its end twice: the
// third read, and the reads after the change, are the ones tested.
TEST_P(RememberedAcrossAChangeTest, AListingReadWholeAnswersAsTheCatalogueStandsAfterTheCommit) {
  const Case& c = GetParam();
  const std::string listing = ListingOf(c.read);
  const std::string before = FileListing(listing);
  for (int read = 0; read < 3; ++read) EXPECT_EQ(ReadListing(listing), before) << "read " << read;
  if (c.by_other) {
    OtherWrites(c.change);
  } else {
    PageWrites(c.change);
  }
  const std::string after = FileListing(listing);
  for (int read = 0; read < 2; ++read) EXPECT_EQ(ReadListing(listing), after) << "read " << read;
}

INSTANTIATE_TEST_SUITE_P(Changes, RememberedAcrossAChangeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// While the writer's connection stays open, the pages learn whether others
// committed after its last look from the log index's header, without the
// writer: another program's commit between two of the writer's is seen
// every time.
TEST_F(RememberedResultsTest, AnotherProgramsCommitBetweenTheWritersIsSeen) {
  const std::string popular = "select count(*) from learning where hits>5";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    PageWrites("update learning set hits=hits+1 where articleid=3");
    EXPECT_EQ(Read(popular), 1);
    EXPECT_EQ(Read(popular), 1);  // remembered
    OtherWrites("update learning set hits=9 where articleid=1");
    EXPECT_EQ(Read(popular), 2);
    PageWrites("update learning set hits=hits+1 where articleid=2");
    EXPECT_EQ(Read(popular), 2);
    OtherWrites("update learning set hits=0 where articleid=1");
    EXPECT_EQ(Read(popular), 1);
  }
}

// A trigger another program adds makes a statement the writer has kept
// prepared write more than it did: SQLite prepares it again, and the
// commit is noted for what it does now.
TEST_F(RememberedResultsTest, AWriteATriggerMadeLargerIsNotedForAllItDoes) {
  const std::string referrers = "select count(*) from comeform";
  const std::string view = "update learning set hits=hits+1 where articleid=1";
  PageWrites(view);
  EXPECT_EQ(Read(referrers), 1);
  OtherWrites("create trigger viewed after update of hits on learning begin "
              "insert into comeform (comeform, userid) values ('t', 't'); end");
  EXPECT_EQ(Read(referrers), 1);
  PageWrites("update learning set title='t' where articleid=1");
  EXPECT_EQ(Read(referrers), 1);  // remembered after the trigger came
  PageWrites(view);
  EXPECT_EQ(Read(referrers), 2);
}

// A listing too large to be remembered (three titles of 100 KB) is read
// from the file each time, and answers as it stands after a change.
TEST_F(RememberedResultsTest, AListingTooLargeToRememberIsReadEachTime) {
  for (int id = 1; id <= 3; ++id) {
    Run("update learning set title=? where articleid=?",
        {std::string(100000, static_cast<char>('a' + id)), int64_t{id}});
  }
  const std::string listing = ListingOf("select count(*) from learning");
  const std::string before = FileListing(listing);
  for (int read = 0; read < 3; ++read) EXPECT_TRUE(ReadListing(listing) == before) << read;
  PageWrites("update learning set title='short' where articleid=2");
  const std::string after = FileListing(listing);
  ASSERT_NE(after, before);
  for (int read = 0; read < 2; ++read) EXPECT_TRUE(ReadListing(listing) == after) << read;
}

// A page that adds a row through a recordset of no rows, over and over,
// adds every row, though the empty listing it opens is remembered.
TEST_F(RememberedResultsTest, RowsAddedThroughARememberedEmptyListingAreAllAdded) {
  for (int i = 0; i < 4; ++i) {
    const Variant page = OpenConnection();
    Recordset rs;
    rs.Open("select * from comeform where 1=0", page, kOpenKeyset, kLockOptimistic);
    rs.AddNew();
    rs.SetField("comeform", Variant("r" + std::to_string(i)));
    rs.SetField("userid", Variant(std::string("u")));
    rs.Update();
  }
  EXPECT_EQ(Read("select count(*) from comeform"), 5);
}

}  // namespace
}  // namespace zelvo
