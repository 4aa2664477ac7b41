-- The catalogue on SQLite. Dates are stored as local time text
-- "yyyy-mm-dd hh:mm:ss" in columns declared DATETIME; an INTEGER PRIMARY KEY
-- numbers the rows added without a number.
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
-- allmovie.asp lists every visible title of each category: this index holds
-- all it reads, so the rows with their descriptions are not read for it.
-- Its columns are never counted views, so counting one does not change it.
create index learning_typeid_articleid_title on learning (typeid, articleid, canlook, title);
-- The hot lists (the most viewed, of one category or of all) read these
-- alone; a counted view changes its row's entry in them whatever they hold.
create index learning_typeid_hits_title on learning (typeid, hits, canlook, title);
create index learning_hits_title on learning (hits, canlook, title);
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
