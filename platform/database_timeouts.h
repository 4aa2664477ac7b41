// How long a database handle waits for its database: to connect, and for one
// statement to give its result. Set once at start-up from the configuration,
// before any page runs; a handle opened later takes the values then set.
// SQLite applies neither (its file cannot hang; a writer waits for the lock
// up to its busy time-out).
#ifndef ZELVO_PLATFORM_DATABASE_TIMEOUTS_H_
#define ZELVO_PLATFORM_DATABASE_TIMEOUTS_H_

namespace zelvo {

struct DatabaseTimeouts {
  int connect_seconds = 10;
  int statement_seconds = 30;
};

void SetDatabaseTimeouts(const DatabaseTimeouts& timeouts);
DatabaseTimeouts CurrentDatabaseTimeouts();

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_DATABASE_TIMEOUTS_H_
