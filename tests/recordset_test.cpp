// Recordsets on a real catalogue file: paging, fields, typing, the update
// statement the movie page runs, and new rows.
#include "platform/recordset.h"

#include "catalogue_fixture.h"
#include "platform/data_failures.h"
#include "values/failure.h"

namespace zelvo {
namespace {

// Checks what a Recordset returns and how it fails, against five movies numbered 1 to 5 that the
// fixture adds before each test. The fixture holds one connection, and its Open helper puts a new
// keyset recordset on it, so tests can keep several open at once. Expected failures go through the
// function below, which turns a thrown Failure into its number for comparison with the named
// constants. Tests of change and reuse also replace or close the shared connection, so the order
// of their steps matters.
int32_t FailureNumber(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number();
  }
  // Zero means the action ended without a Failure, so an expected failure that never comes shows
  // as a mismatch with 0. Exceptions of other types are not caught here and fail the test
  // themselves.
  return 0;
}

class RecordsetTest : public CatalogueTest {
 protected:
  // The base class's set-up must come first, since AddMovie and OpenConnection work on the
  // catalogue it prepares. The titles carry the id, 电影1 to 电影5, so a test can tell from a title
  // which row it stands on.
  void SetUp() override {
    CatalogueTest::SetUp();
    for (int id = 1; id <= 5; ++id) AddMovie(id, "电影" + std::to_string(id), "动作片");
    connection_ = OpenConnection();
  }

  // Each call makes a new Recordset, because Open on one that is already open fails with
  // kObjectOpen. The default lock is read-only; tests that add rows must pass kLockOptimistic.
  std::shared_ptr<Recordset> Open(const std::string& sql, int lock = kLockReadOnly,
                                  const std::vector<Variant>& params = {}) {
    auto rs = std::make_shared<Recordset>();
    rs->Open(sql, connection_, kOpenKeyset, lock, params);
    return rs;
  }

  // The Connection object held in a Variant, the form Recordset::Open takes. Tests reach the
  // object with as<Connection>(), and assigning an empty Variant lets go of it.
  Variant connection_;
};

TEST_F(RecordsetTest, MovePagesFromTheCurrentRecord) {
  struct Case {
    int64_t first_move, second_move;
    // Positions count from 1 and moves are relative: 4 then -2 goes 1, 5, 3, while 3 then 7 goes
    // from 4 to beyond the fifth record and so to EOF.
    int64_t bookmark;  // 0: at EOF
  } cases[] = {
      {0, 0, 1}, {2, 0, 3}, {2, 2, 5}, {4, 0, 5}, {5, 0, 0}, {3, 7, 0}, {100, 0, 0}, {4, -2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Move " << c.first_move << " then " << c.second_move);
    auto rs = Open("select * from learning order by articleid");
    ASSERT_EQ(rs->RecordCount(), 5);
    rs->Move(c.first_move);
    // A forward move from EOF is a failure of its own, so a case whose first move already ends
    // there, such as 5 or 100, skips the second.
    if (!rs->Eof()) rs->Move(c.second_move);
    if (c.bookmark == 0) {
      EXPECT_TRUE(rs->Eof());
      // At EOF there is neither a position nor a row to give, so both calls must fail rather than
      // answer from the last record.
      EXPECT_EQ(FailureNumber([&] { rs->Bookmark(); }), kNoCurrentRecord);
      EXPECT_EQ(FailureNumber([&] { rs->Field("title"); }), kNoCurrentRecord);
    } else {
      EXPECT_EQ(rs->Bookmark().integer_value(), c.bookmark);
      EXPECT_EQ(rs->Field("articleid").integer_value(), c.bookmark);
    }
  }
}

TEST_F(RecordsetTest, WalkingToTheEndAndBeyond) {
  auto rs = Open("select articleid from learning order by articleid desc");
  EXPECT_FALSE(rs->Bof());
  int64_t seen = 0;
  while (!rs->Eof()) {
    ++seen;
    // The order is descending, so the first record is movie 5 and the fifth is movie 1: 6 - 1 = 5
    // down to 6 - 5 = 1.
    EXPECT_EQ(rs->Field(0).integer_value(), 6 - seen);
    rs->MoveNext();
  }
  EXPECT_EQ(seen, 5);
  // Reaching EOF is allowed once; going forward from there fails, by MoveNext and by Move alike.
  EXPECT_EQ(FailureNumber([&] { rs->MoveNext(); }), kNoCurrentRecord);
  EXPECT_EQ(FailureNumber([&] { rs->Move(1); }), kNoCurrentRecord);
  // EOF counts as position 6 here, so five back is position 1. The bookmark is that position and
  // not the articleid, which is 5 on this row. One further back gives BOF without a failure.
  rs->Move(-5);
  EXPECT_EQ(rs->Bookmark().integer_value(), 1);
  rs->Move(-1);
  EXPECT_TRUE(rs->Bof());
}

TEST_F(RecordsetTest, EmptyResultIsBothBofAndEof) {
  auto rs = Open("select * from learning where articleid=999");
  EXPECT_TRUE(rs->Bof());
  EXPECT_TRUE(rs->Eof());
  EXPECT_EQ(rs->RecordCount(), 0);
  // With no rows at all, even the first step forward fails, unlike a move past the end of a result
  // that has a current record.
  EXPECT_EQ(FailureNumber([&] { rs->Move(1); }), kNoCurrentRecord);
  EXPECT_EQ(FailureNumber([&] { rs->Field("title"); }), kNoCurrentRecord);
}

TEST_F(RecordsetTest, FieldsByNameInAnyCaseAndByPosition) {
  auto rs = Open("select articleid,title,typeid from learning where articleid=2");
  EXPECT_EQ(rs->Field("ArticleID").integer_value(), 2);
  EXPECT_EQ(rs->Field("TITLE").text_value(), "电影2");
  EXPECT_EQ(rs->Field(2).text_value(), "动作片");
  EXPECT_EQ(FailureNumber([&] { rs->Field("nosuch"); }), kNoSuchField);
  // Positions count from 0, so three columns end at 2, and 3 is the first one outside.
  EXPECT_EQ(FailureNumber([&] { rs->Field(3); }), kNoSuchField);
  EXPECT_EQ(FailureNumber([&] { rs->Field(-1); }), kNoSuchField);
  // Opened again on other columns, the same names find the new ones.
  rs->Close();
  rs->Open("select typeid,title from learning where articleid=3", connection_, kOpenKeyset,
           kLockReadOnly);
  EXPECT_EQ(rs->Field("TITLE").text_value(), "电影3");
  // Column 0 was articleid and is now typeid. Names kept from the first opening would answer this
  // with the category instead of failing.
  EXPECT_EQ(FailureNumber([&] { rs->Field("ArticleID"); }), kNoSuchField);
}

// A field given without a copy is the one Field gives, whether the row is
// the statement's or one a page added; and it fails as Field does. (The
// rows a handle remembers: remembered_results_test.)
TEST_F(RecordsetTest, UseFieldGivesWhatFieldGives) {
  // The field is copied inside the callback so that it can be compared after UseField returns. If
  // the callback did not run, the value would stay an empty Variant.
  const auto used = [](const Recordset& rs, std::string_view name) {
    Variant value;
    rs.UseField(name, [&](const Variant& field) { value = field; });
    return value;
  };
  auto rs = Open("select articleid,title,typeid from learning order by articleid desc");
  for (; !rs->Eof(); rs->MoveNext()) {
    for (const char* name : {"articleid", "TITLE", "typeid"}) {
      const Variant a = used(*rs, name), b = rs->Field(name);
      EXPECT_EQ(a.kind(), b.kind()) << name;
      EXPECT_EQ(a.text(), b.text()) << name;
    }
  }
  // The loop above left the recordset at EOF, so this checks the missing row; the next opening has
  // a row but lacks the column.
  EXPECT_EQ(FailureNumber([&] { used(*rs, "title"); }), kNoCurrentRecord);
  rs = Open("select articleid,title,typeid from learning where articleid=2");
  EXPECT_EQ(FailureNumber([&] { used(*rs, "nosuch"); }), kNoSuchField);

  auto referrers = Open("select * from comeform", kLockOptimistic);
  referrers->AddNew();
  referrers->SetField("userid", "visitor-7");
  // Read once while the new row is still pending and once after Update has stored it; the row
  // stays current in both states.
  EXPECT_EQ(used(*referrers, "userid").text_value(), "visitor-7");
  referrers->Update();
  EXPECT_EQ(used(*referrers, "userid").text_value(), "visitor-7");
}

TEST_F(RecordsetTest, FieldsAreTypedFromTheColumns) {
  // The date is bound as a Date value, while softlevel is set to null to show that null survives
  // the typing of its column.
  Run("update learning set howlong=95, softlevel=null, content='剧情', dateandtime=? "
      "where articleid=1",
      {Date{2024, 11, 25, 0, 0, 0}});
  auto rs = Open("select howlong, softlevel, content, dateandtime, 2.5 as ratio, "
                 "'2024-01-01' as datelike from learning where articleid=1");
  EXPECT_EQ(rs->Field("howlong").kind(), Variant::Kind::kInteger);
  EXPECT_TRUE(rs->Field("softlevel").is_null());
  EXPECT_EQ(rs->Field("content").text_value(), "剧情");
  ASSERT_EQ(rs->Field("dateandtime").kind(), Variant::Kind::kDate);
  EXPECT_EQ(rs->Field("dateandtime").date_value(), (Date{2024, 11, 25, 0, 0, 0}));
  // A computed column has no declared type to go by, so its type comes from the value itself.
  EXPECT_EQ(rs->Field("ratio").double_value(), 2.5);
  // Date-like text outside a date column stays text.
  EXPECT_EQ(rs->Field("datelike").kind(), Variant::Kind::kText);
}

TEST_F(RecordsetTest, CategoryWithApostropheIsBoundNotSpliced) {
  AddMovie(10, "Alien", "Director's Cut");
  AddMovie(11, "Blade Runner", "Director's Cut");
  auto rs = Open("select * from learning where typeid=? and canlook<>3 order by articleid desc",
                 kLockReadOnly, {Variant("Director's Cut")});
  ASSERT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(rs->Field("title").text_value(), "Blade Runner");

  // A text that would change the statement if it were spliced in.
  auto none = Open("select * from learning where typeid=?", kLockReadOnly,
                   {Variant("x' or '1'='1")});
  // Spliced in, the text would make the condition typeid='x' or '1'='1', which holds for all five
  // movies. Bound, it is just a category that no movie has.
  EXPECT_EQ(none->RecordCount(), 0);
}

TEST_F(RecordsetTest, UpdateStatementLeavesTheObjectClosedForReuse) {
  auto rs = std::make_shared<Recordset>();
  rs->Open("update learning set hits=hits+1 where articleID=3", connection_, kOpenKeyset,
           kLockOptimistic);
  // An update gives no rows to stand on, so Open runs it and leaves the object closed. The same
  // object can then open a select without a Close between, and reading it before that fails.
  EXPECT_FALSE(rs->is_open());
  EXPECT_EQ(FailureNumber([&] { rs->Eof(); }), kObjectClosed);
  rs->Open("select * from learning where articleid=3", connection_, kOpenKeyset, kLockReadOnly);
  EXPECT_EQ(rs->Field("hits").integer_value(), 1);
  // Once a select is open, the object must be closed before it is opened again, and a second Close
  // fails too.
  EXPECT_EQ(FailureNumber([&] {
              rs->Open("select * from learning", connection_, kOpenKeyset, kLockReadOnly);
            }),
            kObjectOpen);
  rs->Close();
  EXPECT_EQ(FailureNumber([&] { rs->Close(); }), kObjectClosed);
}

TEST_F(RecordsetTest, OpenRejectsWrongArguments) {
  Recordset rs;
  EXPECT_EQ(FailureNumber([&] { rs.Open("select * from type", Variant(), kOpenKeyset, kLockReadOnly); }),
            kWrongArguments);
  EXPECT_EQ(FailureNumber([&] { rs.Open("select * from type", connection_, 9, kLockReadOnly); }),
            kWrongArguments);
  // This comes last because it spoils the shared connection. A closed connection is still a
  // Connection, so the failure is kObjectClosed and not the kWrongArguments an empty Variant
  // gives.
  connection_.as<Connection>().Close();
  EXPECT_EQ(FailureNumber([&] { rs.Open("select * from type", connection_, kOpenKeyset, kLockReadOnly); }),
            kObjectClosed);
}

TEST_F(RecordsetTest, AddNewStoresAReferrerRow) {
  auto rs = Open("select * from comeform", kLockOptimistic);
  rs->AddNew();
  rs->SetField("comeform", "http://www.example.com/?q=电影'");
  rs->SetField("USERID", "visitor-7");
  // The pending row can be read before Update, and under another case of the name than the one it
  // was set by.
  EXPECT_EQ(rs->Field("userid").text_value(), "visitor-7");
  rs->Update();
  rs->Close();

  ResultSet stored = Run("select comeform, userid, dateandtime from comeform");
  ASSERT_EQ(stored.rows.size(), 1u);
  EXPECT_EQ(stored.rows[0][0].text_value(), "http://www.example.com/?q=电影'");
  EXPECT_EQ(stored.rows[0][1].text_value(), "visitor-7");
  EXPECT_EQ(stored.rows[0][2].kind(), Variant::Kind::kDate);  // left to its default
}

TEST_F(RecordsetTest, WritesNeedAnOptimisticLockAndANewRow) {
  auto read_only = Open("select * from comeform");
  EXPECT_EQ(FailureNumber([&] { read_only->AddNew(); }), kNotSupported);
  auto writable = Open("select * from comeform", kLockOptimistic);
  // The lock alone is not enough: without AddNew there is no new row to take the value, and
  // existing rows are not edited this way.
  EXPECT_EQ(FailureNumber([&] { writable->SetField("userid", "x"); }), kNotSupported);
  writable->AddNew();
  EXPECT_EQ(FailureNumber([&] { writable->SetField("nosuch", "x"); }), kNoSuchField);
}

// Rows past the third of this statement fail when the database reaches them.
constexpr const char* kFailsPastThree =
    "select articleid, case when articleid > 3 then abs(-9223372036854775808) else title end "
    "as title from learning where canlook<>3 order by articleid";

TEST_F(RecordsetTest, ReadsOnlyTheRowsThePageReaches) {
  auto rs = Open(kFailsPastThree);
  for (int64_t id = 1; id <= 3; ++id) {
    EXPECT_EQ(rs->Field("articleid").integer_value(), id);
    // No step is made after the third row, since it would reach row 4, whose title cannot be
    // computed.
    if (id < 3) rs->MoveNext();
  }
  // The count comes from the database, not from reading the rows.
  EXPECT_EQ(rs->RecordCount(), 5);
  // Going back from row 3 to row 1 still works. Three forward from there lands on row 4, and the
  // statement's failure appears only then, not at Open.
  rs->Move(-2);
  EXPECT_EQ(rs->Field("title").text_value(), "电影1");
  EXPECT_EQ(FailureNumber([&] { rs->Move(3); }), kStatementFailed);
}

TEST_F(RecordsetTest, RecordCountFollowsEveryChangeOfTheCatalogue) {
  // A page reads one state of the catalogue; the next page, on the same
  // pooled handle, counts again after another handle's change.
  const auto next_page = [&] {
    // The old connection is let go before the new one is asked for. Assigned in one step, the new
    // one would be opened while the old still held its handle, and the pool would have to give
    // another.
    connection_ = Variant();
    connection_ = OpenConnection();
  };
  const std::string visible = "select * from learning where canlook<>3 order by articleid desc";
  EXPECT_EQ(Open(visible)->RecordCount(), 5);
  AddMovie(6, "电影6", "动作片");  // through another handle of the pool
  next_page();
  EXPECT_EQ(Open(visible)->RecordCount(), 6);
  // The page's own write is counted at once.
  connection_.as<Connection>().handle().Run("update learning set canlook=3 where articleid<3", {});
  // Movies 1 and 2 are now hidden, leaving 6 - 2 = 4 that match.
  EXPECT_EQ(Open(visible)->RecordCount(), 4);
  auto counter = [&] {
    return connection_.as<Connection>().Execute("Select Count(articleid) from learning")->Field(0);
  };
  // This counts every movie, hidden ones included, so it is still 6 where the visible count is 4.
  EXPECT_EQ(counter().integer_value(), 6);
  Run("delete from learning where articleid=6");
  next_page();
  EXPECT_EQ(counter().integer_value(), 5);
}

// The count must be the number of rows the statement itself gives: top 2 of five is 2, top 9 is
// still 5, and grouping five movies of one category gives 1. A closing semicolon must not upset
// the counting.
TEST_F(RecordsetTest, RecordCountOfLimitedAndParameterisedStatements) {
  struct Case {
    const char* sql;
    std::vector<Variant> params;
    int64_t count;
  } cases[] = {
      {"select top 2 articleid from learning order by articleid desc", {}, 2},
      {"select top 9 articleid from learning order by articleid desc", {}, 5},
      {"select * from learning where typeid=? and canlook<>3 order by articleid desc",
       {Variant("动作片")}, 5},
      {"select * from learning where typeid=? order by articleid desc", {Variant("无")}, 0},
      {"select typeid, count(*) from learning group by typeid order by 2", {}, 1},
      {"select articleid from learning where articleid>? order by articleid;", {Variant(2)}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    auto rs = Open(c.sql, kLockReadOnly, c.params);
    EXPECT_EQ(rs->RecordCount(), c.count);
    int64_t walked = 0;
    // The count is asked for first, so the walk also shows that counting neither moves the
    // recordset nor uses up its rows.
    for (; !rs->Eof(); rs->MoveNext()) ++walked;
    EXPECT_EQ(walked, c.count);
  }
}

TEST_F(RecordsetTest, RecordsetsOfOneTextReadOnTheirOwn) {
  const std::string sql = "select articleid from learning order by articleid";
  auto first = Open(sql);
  auto second = Open(sql);
  // From record 1 this goes to record 4, while the first recordset stays on record 1 although both
  // have the same statement text.
  second->Move(3);
  // More texts than the handle keeps prepared, while both are open.
  for (int id = 1; id <= 80; ++id) {
    Open("select title from learning where articleid=" + std::to_string(id));
  }
  EXPECT_EQ(first->Field(0).integer_value(), 1);
  first->MoveNext();
  EXPECT_EQ(first->Field(0).integer_value(), 2);
  EXPECT_EQ(second->Field(0).integer_value(), 4);
  first->Close();
  // Closing the first must leave the second on record 4, and a new recordset of the same text
  // starts at record 1, not at record 2 where the first stopped.
  auto third = Open(sql);
  EXPECT_EQ(third->Field(0).integer_value(), 1);
  EXPECT_EQ(second->Field(0).integer_value(), 4);
}

TEST_F(RecordsetTest, ClosingTheConnectionClosesItsRecordsets) {
  auto rs = Open("select * from learning order by articleid");
  rs->MoveNext();
  auto counted = connection_.as<Connection>().Execute("Select Count(articleid) from learning");
  connection_.as<Connection>().Close();
  // Both kinds are tried, one opened by the page and one returned by Execute. The objects outlive
  // the connection, so each call must report them closed instead of reading through it.
  for (auto* closed : {rs.get(), counted.get()}) {
    EXPECT_EQ(FailureNumber([&] { closed->Eof(); }), kObjectClosed);
    EXPECT_EQ(FailureNumber([&] { closed->Field(0); }), kObjectClosed);
    EXPECT_EQ(FailureNumber([&] { closed->RecordCount(); }), kObjectClosed);
  }
  // The handle went back to the pool and serves the next connection.
  EXPECT_EQ(Run("select count(*) from learning").rows[0][0].integer_value(), 5);
}

TEST_F(RecordsetTest, ExecuteReturnsTheFirstField) {
  auto rs = connection_.as<Connection>().Execute("Select Count(articleid) from learning");
  // The recordset from Execute already stands on its first row, so the count can be read without a
  // move.
  EXPECT_EQ(rs->Field(0).integer_value(), 5);
}

}  // namespace
}  // namespace zelvo
