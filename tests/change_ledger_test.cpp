// The ledger of a catalogue's changes: which remembered results a commit
// leaves standing, while it is under way and after, and when the last look
// for other programs' commits answers for a read.
#include "platform/change_ledger.h"

#include <gtest/gtest.h>

#include <thread>

namespace zelvo {
namespace {

using namespace std::chrono_literals;

const std::vector<TableColumn> kMovieCount = {{"learning", ""}};
const std::vector<TableColumn> kPopularCount = {{"learning", "hits"}};
const std::vector<TableColumn> kReferrers = {{"comeform", "comeform"}};

StatementAccess View() { return {{{"learning", "hits"}}, {}, {{"learning", "hits"}}, false}; }
StatementAccess Referrer() { return {{}, {"comeform"}, {}, false}; }
StatementAccess Pragma() { return {{}, {}, {}, true}; }

TEST(ChangeLedgerTest, ACommitLeavesWhatItDoesNotChange) {
  struct Case {
    StatementAccess commit;
    const std::vector<TableColumn>* read;
    bool unchanged;
  };
  const Case cases[] = {
      {View(), &kMovieCount, true},     {View(), &kPopularCount, false},
      {View(), &kReferrers, true},      {Referrer(), &kMovieCount, true},
      {Referrer(), &kReferrers, false}, {Pragma(), &kMovieCount, false},
  };
  for (const Case& c : cases) {
    ChangeLedger ledger;
    const uint64_t since = ledger.Now();
    ledger.Committing({c.commit});
    // Under way, the commit may or may not be seen by a read yet.
    EXPECT_EQ(ledger.Unchanged(*c.read, since), c.unchanged);
    ledger.Committed();
    EXPECT_EQ(ledger.Unchanged(*c.read, since), c.unchanged);
    // A result computed after the commit stands.
    EXPECT_TRUE(ledger.Unchanged(*c.read, ledger.Now()));
  }
}

TEST(ChangeLedgerTest, AChangeByAnotherProgramChangesEverything) {
  ChangeLedger ledger;
  const uint64_t since = ledger.Now();
  ledger.CheckEnded(ledger.CheckBegins(), false);
  EXPECT_TRUE(ledger.Unchanged(kMovieCount, since));
  ledger.CheckEnded(ledger.CheckBegins(), true);
  EXPECT_FALSE(ledger.Unchanged(kMovieCount, since));
  EXPECT_FALSE(ledger.Unchanged(kReferrers, since));
  const uint64_t after = ledger.Now();
  ledger.ChangedEverything();
  EXPECT_FALSE(ledger.Unchanged(kReferrers, after));
}

TEST(ChangeLedgerTest, OnlyALookBegunAfterAReadAnswersForIt) {
  ChangeLedger ledger;
  const uint64_t before = ledger.CheckBegins();
  const uint64_t read = ledger.Now();
  ledger.CheckEnded(before, false);
  EXPECT_FALSE(ledger.CheckedSince(read));
  // Holding the write lock, the writer's last look answers for every read.
  ledger.HoldsWriteLock(true);
  EXPECT_TRUE(ledger.CheckedSince(read));
  ledger.Committing({View()});
  EXPECT_FALSE(ledger.CheckedSince(read));
  ledger.Committed();
  ledger.CheckEnded(ledger.CheckBegins(), false);
  EXPECT_TRUE(ledger.CheckedSince(read));
}

TEST(ChangeLedgerTest, AWaitForTheNextLookEndsWithItOrInTime) {
  ChangeLedger ledger;
  const uint64_t read = ledger.Now();
  EXPECT_FALSE(ledger.WaitForCheck(read, 1ms));
  std::thread writer([&] {
    std::this_thread::sleep_for(20ms);
    ledger.CheckEnded(ledger.CheckBegins(), false);
  });
  EXPECT_TRUE(ledger.WaitForCheck(read, 60s));
  writer.join();
}

}  // namespace
}  // namespace zelvo
