// Opening the catalogue, the pool behind Connection::Open, and concurrent
// view counting.
#include "platform/connection.h"

#include <fstream>
#include <thread>

#include "catalogue_fixture.h"
#include "platform/connection_string.h"
#include "platform/data_failures.h"
#include "values/failure.h"

namespace zelvo {
namespace {

// Pins the parsing rules. Braces protect a semicolon and a doubled closing brace stands for one,
// so {a;b}}c} reads as a;b}c and the next key is still found. Keys ignore case, blanks around keys
// and values are dropped, the last of two equal keys wins, a piece without an equals sign is
// skipped, and a missing key reads the same as an empty value.
TEST(ConnectionStringTest, ReadsKeysAndValues) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  } cases[] = {
      {"driver={sql server};server=db1;uid=sa;pwd=x;database=cat;", "database", "cat"},
      {"driver={sql server};server=db1;", "DRIVER", "sql server"},
      {" Server = db1 ;", "server", "db1"},
      {"pwd={a;b}}c};uid=sa", "pwd", "a;b}c"},
      {"pwd={a;b}}c};uid=sa", "uid", "sa"},
      {"database=first;DATABASE=second", "database", "second"},
      {"server=;database=cat;", "server", ""},
      {"garbage;database=cat", "database", "cat"},
      {"server=db1", "database", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConnectionString(c.text).Get(c.key), c.value);
  }
}

// Two strings that differ only in key order, key case and password must get the same canonical
// form. The caller's text goes in place of the password, so the form can be compared or shown
// without revealing it.
TEST(ConnectionStringTest, CanonicalFormKeepsNoPassword) {
  const ConnectionString a("Driver={sql server};PWD=hunter2;database=cat;");
  const ConnectionString b("database=cat;driver={sql server};pwd=other");
  EXPECT_EQ(a.Password(), "hunter2");
  EXPECT_EQ(a.CanonicalWithPassword("#"), b.CanonicalWithPassword("#"));
  EXPECT_EQ(a.CanonicalWithPassword("#").find("hunter2"), std::string::npos);
}

class ConnectionTest : public CatalogueTest {
 protected:
  // The failure of opening a connection on a string naming database.
  Failure OpenFailure(const std::string& database) {
    const std::string text = "driver={sql server};server=;uid=sa;pwd=" + std::string(kPassword) +
                             ";database=" + database + ";";
    Connection connection(Backend::kSqlite);
    try {
      connection.Open(text);
    } catch (const Failure& failure) {
      // A failed Open leaves the connection closed, and the failure's text repeats neither the
      // password nor the connection string.
      EXPECT_FALSE(connection.is_open());
      EXPECT_EQ(std::string(failure.description()).find(kPassword), std::string::npos);
      EXPECT_EQ(std::string(failure.description()).find(text), std::string::npos);
      return failure;
    }
    // Reached only when Open did not throw. The function still has to return a Failure, so a blank
    // one stands in.
    ADD_FAILURE() << "opened " << database;
    return Failure(0, "");
  }
};

// SQLite by itself would accept most of these: it creates a missing file, takes a file of zero
// bytes as an empty database, and opens a temporary one for an empty name. Open has to turn each
// of them into kCannotConnect.
TEST_F(ConnectionTest, OpenFailsOnAnythingButADatabase) {
  const std::string missing = (dir_ / "missing.db").string();
  const std::string empty = (dir_ / "empty.db").string();
  const std::string text = (dir_ / "text.db").string();
  std::ofstream(empty).close();
  std::ofstream(text) << "this is not a database, just some text that is long enough to read";
  for (const std::string& database : {missing, empty, text, std::string()}) {
    SCOPED_TRACE(database);
    EXPECT_EQ(OpenFailure(database).number(), kCannotConnect);
  }
  // The refused Open must not have created the file either.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ConnectionTest, OpenAndCloseTwiceFail) {
  Connection connection(Backend::kSqlite);
  connection.Open(ConnectionText());
  try {
    connection.Open(ConnectionText());
    ADD_FAILURE() << "opened twice";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), kObjectOpen);
  }
  // This Close succeeds, which shows that the refused second Open left the first one in force.
  connection.Close();
  try {
    connection.Close();
    ADD_FAILURE() << "closed twice";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), kObjectClosed);
  }
}

TEST_F(ConnectionTest, ClosedHandleIsLentAgain) {
  // A temporary table lives only on the handle that made it.
  {
    Connection first(Backend::kSqlite);
    first.Open(ConnectionText());
    first.Execute("create temp table marker (x)");
    // Close hands the handle back for reuse with its temporary tables still on it.
    first.Close();
  }
  Connection second(Backend::kSqlite);
  second.Open(ConnectionText());
  // The count is 0 because the table is empty. The point is that the query works at all: on
  // another handle the table would not exist and Execute would throw.
  EXPECT_EQ(second.Execute("select count(*) from marker")->Field(0).integer_value(), 0);

  // While that handle is lent, another Open gets a handle of its own.
  Connection third(Backend::kSqlite);
  third.Open(ConnectionText());
  EXPECT_NE(&third.handle(), &second.handle());
  // The fresh handle never saw the temporary table, so the same query fails there.
  EXPECT_THROW(third.Execute("select count(*) from marker"), Failure);
}

// Eight threads count 150 views each, so the row must end at exactly 1200. A lower number with no
// failures would mean that updates overwrote each other; a failure would mean that a busy database
// reached the caller.
TEST_F(ConnectionTest, ConcurrentViewCountsAreAllKept) {
  AddMovie(12, "无间道", "动作片");
  constexpr int kThreads = 8;
  constexpr int kViews = 150;
  std::vector<std::thread> threads;
  // Atomic because all the threads add to it. An exception must not leave a thread's function,
  // which would end the program, so failures are counted and checked after the joins.
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kViews; ++i) {
        try {
          // As the movie page counts a view: a connection per request.
          auto connection = std::make_shared<Connection>(Backend::kSqlite);
          connection->Open(ConnectionText());
          Recordset rs;
          rs.Open("update learning set hits=hits+1 where articleID=12",
                  Variant(std::shared_ptr<Object>(connection)), kOpenKeyset, kLockOptimistic);
        } catch (const Failure&) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(Run("select hits from learning where articleid=12").rows.at(0).at(0).integer_value(),
            kThreads * kViews);
}

}  // namespace
}  // namespace zelvo
