// Recordsets on a real catalogue file: paging, fields, typing, the update
// statement the movie page runs, and new rows.
#include "platform/recordset.h"

#include "catalogue_fixture.h"
#include "platform/data_failures.h"
#include "values/failure.h"

namespace zelvo {
namespace {

int32_t FailureNumber(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

class RecordsetTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    for (int id = 1; id <= 5; ++id) AddMovie(id, "电影" + std::to_string(id), "动作片");
    connection_ = OpenConnection();
  }

  std::shared_ptr<Recordset> Open(const std::string& sql, int lock = kLockReadOnly,
                                  const std::vector<Variant>& params = {}) {
    auto rs = std::make_shared<Recordset>();
    rs->Open(sql, connection_, kOpenKeyset, lock, params);
    return rs;
  }

  Variant connection_;
};

TEST_F(RecordsetTest, MovePagesFromTheCurrentRecord) {
  struct Case {
    int64_t first_move, second_move;
    int64_t bookmark;  // 0: at EOF
  } cases[] = {
      {0, 0, 1}, {2, 0, 3}, {2, 2, 5}, {4, 0, 5}, {5, 0, 0}, {3, 7, 0}, {100, 0, 0}, {4, -2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Move " << c.first_move << " then " << c.second_move);
    auto rs = Open("select * from learning order by articleid");
    ASSERT_EQ(rs->RecordCount(), 5);
    rs->Move(c.first_move);
    if (!rs->Eof()) rs->Move(c.second_move);
    if (c.bookmark == 0) {
      EXPECT_TRUE(rs->Eof());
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
    EXPECT_EQ(rs->Field(0).integer_value(), 6 - seen);
    rs->MoveNext();
  }
  EXPECT_EQ(seen, 5);
  EXPECT_EQ(FailureNumber([&] { rs->MoveNext(); }), kNoCurrentRecord);
  EXPECT_EQ(FailureNumber([&] { rs->Move(1); }), kNoCurrentRecord);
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
  EXPECT_EQ(FailureNumber([&] { rs->Move(1); }), kNoCurrentRecord);
  EXPECT_EQ(FailureNumber([&] { rs->Field("title"); }), kNoCurrentRecord);
}

TEST_F(RecordsetTest, FieldsByNameInAnyCaseAndByPosition) {
  auto rs = Open("select articleid,title,typeid from learning where articleid=2");
  EXPECT_EQ(rs->Field("ArticleID").integer_value(), 2);
  EXPECT_EQ(rs->Field("TITLE").text_value(), "电影2");
  EXPECT_EQ(rs->Field(2).text_value(), "动作片");
  EXPECT_EQ(FailureNumber([&] { rs->Field("nosuch"); }), kNoSuchField);
  EXPECT_EQ(FailureNumber([&] { rs->Field(3); }), kNoSuchField);
  EXPECT_EQ(FailureNumber([&] { rs->Field(-1); }), kNoSuchField);
}

TEST_F(RecordsetTest, FieldsAreTypedFromTheColumns) {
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
  EXPECT_EQ(none->RecordCount(), 0);
}

TEST_F(RecordsetTest, UpdateStatementLeavesTheObjectClosedForReuse) {
  auto rs = std::make_shared<Recordset>();
  rs->Open("update learning set hits=hits+1 where articleID=3", connection_, kOpenKeyset,
           kLockOptimistic);
  EXPECT_FALSE(rs->is_open());
  EXPECT_EQ(FailureNumber([&] { rs->Eof(); }), kObjectClosed);
  rs->Open("select * from learning where articleid=3", connection_, kOpenKeyset, kLockReadOnly);
  EXPECT_EQ(rs->Field("hits").integer_value(), 1);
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
  connection_.as<Connection>().Close();
  EXPECT_EQ(FailureNumber([&] { rs.Open("select * from type", connection_, kOpenKeyset, kLockReadOnly); }),
            kObjectClosed);
}

TEST_F(RecordsetTest, AddNewStoresAReferrerRow) {
  auto rs = Open("select * from comeform", kLockOptimistic);
  rs->AddNew();
  rs->SetField("comeform", "http://www.example.com/?q=电影'");
  rs->SetField("USERID", "visitor-7");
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
  EXPECT_EQ(FailureNumber([&] { writable->SetField("userid", "x"); }), kNotSupported);
  writable->AddNew();
  EXPECT_EQ(FailureNumber([&] { writable->SetField("nosuch", "x"); }), kNoSuchField);
}

TEST_F(RecordsetTest, ExecuteReturnsTheFirstField) {
  auto rs = connection_.as<Connection>().Execute("Select Count(articleid) from learning");
  EXPECT_EQ(rs->Field(0).integer_value(), 5);
}

}  // namespace
}  // namespace zelvo
