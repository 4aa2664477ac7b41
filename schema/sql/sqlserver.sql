-- The catalogue on SQL Server. Text the pages compare with "=" (typeid,
-- nameid) is nvarchar of a bounded length, which SQL Server can compare and
-- index; long text is nvarchar(max). Identity columns number the rows added
-- without a number; rows copied with their numbers are written with
-- identity_insert on.
create table learning (
  articleid int identity(1,1) primary key,
  title nvarchar(255) default '',
  typeid nvarchar(100) default '',
  canlook int default 0,
  best int not null default 0,
  hits int not null default 0,
  dateandtime datetime default getdate(),
  domurl nvarchar(255) default '',
  name nvarchar(1000) default '',
  content nvarchar(max) default '',
  [where] nvarchar(100) default '',
  howlong int default 0,
  softlevel int default 0,
  movietype nvarchar(20) default '',
  onlinelook int default 1
);
create index learning_typeid_articleid on learning (typeid, articleid);
create index learning_typeid_articleid_title on learning (typeid, articleid, canlook, title);
create index learning_typeid_hits_title on learning (typeid, hits, canlook, title);
create index learning_hits_title on learning (hits, canlook, title);
create index learning_best_articleid on learning (best, articleid);
create index learning_dateandtime on learning (dateandtime);

create table type (
  typeid int identity(1,1) primary key,
  type nvarchar(100) not null
);

create table movieurl (
  ID int identity(1,1) primary key,
  nameid nvarchar(20) not null,
  url nvarchar(1000) not null default ''
);
create index movieurl_nameid on movieurl (nameid);

create table comeform (
  id int identity(1,1) primary key,
  comeform nvarchar(1000) not null default '',
  userid nvarchar(255) not null default '',
  dateandtime datetime not null default getdate()
);
