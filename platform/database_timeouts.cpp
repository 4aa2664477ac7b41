/*
 * Holds the two limits as separate atomics starting at the struct's defaults, 10 and 30 seconds;
 * each is stored and loaded singly, not as a pair.
 */
#include "platform/database_timeouts.h"

#include <atomic>

namespace zelvo {

namespace {

std::atomic<int> connect_seconds{DatabaseTimeouts{}.connect_seconds};
std::atomic<int> statement_seconds{DatabaseTimeouts{}.statement_seconds};

}  // namespace

void SetDatabaseTimeouts(const DatabaseTimeouts& timeouts) {
  connect_seconds = timeouts.connect_seconds;
  statement_seconds = timeouts.statement_seconds;
}

DatabaseTimeouts CurrentDatabaseTimeouts() { return {connect_seconds, statement_seconds}; }

}  // namespace zelvo
