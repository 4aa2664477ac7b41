// The SQLite handle under many page threads: what it shares with the other
// handles of the process.
#include <sqlite3.h>

#include "catalogue_fixture.h"

namespace zelvo {
namespace {

class SqliteHandleTest : public CatalogueTest {};

// SQLite's memory statistics count every allocation under one process-wide
// mutex; they must be off before SQLite starts, or every page thread
// queues on that mutex.
TEST_F(SqliteHandleTest, AllocationsAreNotCountedProcessWide) {
  AddMovie(1, "江湖", "动作片");
  EXPECT_EQ(Run("select title from learning").rows.size(), 1u);
  EXPECT_EQ(sqlite3_memory_used(), 0);
}

}  // namespace
}  // namespace zelvo
