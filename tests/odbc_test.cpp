// The ODBC backend, run against a real driver: the SQLite ODBC driver
// (Debian's libsqliteodbc) on a catalogue file made by CreateCatalogue.
#include "platform/odbc_database.h"

#include "catalogue_fixture.h"
#include "platform/data_failures.h"
#include "values/failure.h"

namespace zelvo {
namespace {

// The same path serves twice: SetUp skips the tests when this file does not exist, and OdbcText
// names it as the driver to load.
constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

class OdbcTest : public CatalogueTest {
 protected:
  void SetUp() override {
    // The skip returns from SetUp before the base fixture or the connection is set up, so
    // connection_ stays null on a machine without the driver.
    if (!std::filesystem::exists(kSqliteDriver)) GTEST_SKIP() << "no SQLite ODBC driver";
    CatalogueTest::SetUp();
    AddMovie(1, "英雄", "武侠片", "2004-07-01 20:15:00");
    // Movies 2 and 3 carry the current time and movie 1 a date in 2004, which is why the count of
    // today's movies is expected to be 2. The apostrophe in movie 2 is there for the parameter
    // test.
    AddMovie(2, "Director's Cut", "Director's Cut", Date::Now().IsoText());
    AddMovie(3, "无间道", "动作片", Date::Now().IsoText(), 3);
    connection_ = std::make_shared<Connection>(Backend::kOdbc);
    connection_->Open(OdbcText());
  }

  std::string OdbcText() const {
    return "Driver=" + std::string(kSqliteDriver) + ";Database=" + path_ +
           ";pwd=" + kPassword + ";";
  }

  // Parameters go to the driver beside the SQL, never spliced into it. The keyset cursor lets the
  // tests ask for RecordCount; callers that write pass kLockOptimistic in place of the read-only
  // default.
  std::shared_ptr<Recordset> Open(const std::string& sql, const std::vector<Variant>& params = {},
                                  int lock = kLockReadOnly) {
    auto rs = std::make_shared<Recordset>();
    rs->Open(sql, Variant(std::shared_ptr<Object>(connection_)), kOpenKeyset, lock, params);
    return rs;
  }

  std::shared_ptr<Connection> connection_;
};

TEST_F(OdbcTest, SqlServerFormsAreTranslatedForTheDatabase) {
  // Of the ids 1 to 3 in descending order the first two are 3 and 2, so the limit gives two rows
  // and the first row is 3.
  auto newest = Open("select top 2 articleid,title from learning order by articleid desc");
  EXPECT_EQ(newest->RecordCount(), 2);
  EXPECT_EQ(newest->Field("ArticleID").integer_value(), 3);
  auto today = connection_->Execute(
      "select count(articleid) from learning where year(dateandtime)=year(getdate()) and "
      "month(dateandtime)=month(getdate()) and day(dateandtime)=day(getdate())");
  EXPECT_EQ(today->Field(0).text(), "2");
}

TEST_F(OdbcTest, FieldsAreTyped) {
  // The text mixes 3000 one-byte characters with 1500 Chinese ones, so a long value that is cut
  // short, or split inside a character while it is fetched, fails the comparison below.
  const std::string long_text(3000, 'x');
  std::string chinese;
  for (int i = 0; i < 1500; ++i) chinese += "影";
  Run("update learning set content=?, name=?, softlevel=null where articleid=1",
      {long_text + chinese, "张<p>李"});
  auto rs = Open("select * from learning where articleid=1");
  EXPECT_EQ(rs->Field("articleid").integer_value(), 1);
  EXPECT_EQ(rs->Field("title").text_value(), "英雄");
  EXPECT_EQ(rs->Field("name").text_value(), "张<p>李");
  EXPECT_EQ(rs->Field("content").text_value(), long_text + chinese);
  EXPECT_TRUE(rs->Field("softlevel").is_null());
  // The kind must be right before date_value means anything, so a mismatch ends the test here.
  ASSERT_EQ(rs->Field("dateandtime").kind(), Variant::Kind::kDate);
  EXPECT_EQ(rs->Field("dateandtime").date_value(), (Date{2004, 7, 1, 20, 15, 0}));
}

TEST_F(OdbcTest, ParametersAreBound) {
  // The apostrophe would end a quoted SQL literal early; as a bound value it needs no escaping and
  // matches movie 2 alone.
  auto rs = Open("select * from learning where typeid=? and canlook<>3 order by articleid desc",
                 {Variant("Director's Cut")});
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Field("articleid").integer_value(), 2);
  auto by_title = Open("select * from learning where title like ? order by articleid",
                       {Variant("%间%")});
  ASSERT_EQ(by_title->RecordCount(), 1);
  EXPECT_EQ(by_title->Field("title").text_value(), "无间道");
}

TEST_F(OdbcTest, AddNewAndViewCount) {
  auto referrers = Open("select * from comeform", {}, kLockOptimistic);
  referrers->AddNew();
  referrers->SetField("comeform", "http://www.example.com/搜索");
  referrers->SetField("userid", "");
  referrers->Update();
  // Opening a recordset on an update statement is enough to run it; the returned recordset is
  // dropped and the effect is read back below as hits = 1.
  Open("update learning set hits=hits+1 where articleID=1", {}, kLockOptimistic);

  // The rows are read back through the fixture's Run and not through the ODBC connection, so the
  // test sees what was really stored.
  ResultSet stored = Run("select comeform, userid from comeform");
  ASSERT_EQ(stored.rows.size(), 1u);
  EXPECT_EQ(stored.rows[0][0].text_value(), "http://www.example.com/搜索");
  EXPECT_EQ(Run("select hits from learning where articleid=1").rows[0][0].integer_value(), 1);
}

TEST_F(OdbcTest, ConnectFailureHidesTheSecrets) {
  // The driver path does not exist, so the connection cannot succeed and the failure is raised
  // with the password still in the text.
  const std::string text = "Driver=/nonexistent/libnodriver.so;Server=db;pwd=" +
                           std::string(kPassword) + ";";
  try {
    OpenOdbcDatabase(text);
    ADD_FAILURE() << "connected";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), kCannotConnect);
    const std::string description = failure.description();
    // The password is looked for on its own as well as within the whole connection text, since a
    // message could quote just a part of it.
    EXPECT_EQ(description.find(kPassword), std::string::npos) << description;
    EXPECT_EQ(description.find(text), std::string::npos) << description;
  }
}

}  // namespace
}  // namespace zelvo
