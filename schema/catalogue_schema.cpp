#include "schema/catalogue_schema.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/data_failures.h"
#include "values/failure.h"

namespace zelvo {

namespace {

constexpr const char* kCatalogueDdl = R"sql(
begin;
create table learning (
  articleid integer primary key,
  title text default '',
  typeid text default '',
  canlook integer default 0,
  best integer not null default 0,
  hits integer not null default 0,
  dateandtime datetime default (datetime('now', 'localtime')),
  domurl text default '',
  name text default '',
  content text default '',
  "where" text default '',
  howlong integer default 0,
  softlevel integer default 0,
  movietype text default '',
  onlinelook integer default 1
);
create index learning_typeid_articleid on learning (typeid, articleid);
create index learning_typeid_hits on learning (typeid, hits);
create index learning_hits on learning (hits);
create index learning_best_articleid on learning (best, articleid);
create index learning_dateandtime on learning (dateandtime);

create table type (
  typeid integer primary key,
  type text not null
);

create table movieurl (
  ID integer primary key,
  nameid text not null,
  url text not null default ''
);
create index movieurl_nameid on movieurl (nameid);

create table comeform (
  id integer primary key,
  comeform text not null default '',
  userid text not null default '',
  dateandtime datetime not null default (datetime('now', 'localtime'))
);
commit;
)sql";

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw Failure(kCannotConnect, "Cannot create the catalogue " + path + ": " + why);
}

}  // namespace

void CreateCatalogue(const std::string& path) {
  // O_EXCL: an existing file is never taken over, even one made meanwhile.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) Fail(path, errno == EEXIST ? "the file already exists" : std::strerror(errno));
  ::close(fd);

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  char* message = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "pragma journal_mode=wal", nullptr, nullptr, &message);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCatalogueDdl, nullptr, nullptr, &message);
  const std::string why = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  sqlite3_close_v2(db);
  if (rc != SQLITE_OK) {
    ::unlink(path.c_str());
    Fail(path, why);
  }
}

}  // namespace zelvo
