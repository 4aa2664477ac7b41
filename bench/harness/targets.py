"""The eight page addresses measured on a catalogue.

Each page is asked for the way a visitor reaches it: the second page of the
first category, the third page of the newest movies, a visible movie from the
middle of the catalogue that has episodes, its first episode, and a title
search. Request values are percent-encoded in GBK, as the pages link and post.
"""

import sqlite3
import urllib.parse

PAGES = ["default", "allmovie", "class", "tjmovie", "newmovie", "movie", "look", "search"]
KEYWORD = "英雄"          # a title word the generator uses often
SEARCH_FIELD = "片名"      # search by title, as the search form's first choice


def gbk(text):
    return urllib.parse.quote(text.encode("gbk"), safe="")


def for_catalogue(path):
    """Returns {page: "/page.asp?query"} for the catalogue file at path."""
    con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        category = con.execute("select type from type order by typeid limit 1").fetchone()[0]
        movies = con.execute("select count(*) from learning").fetchone()[0]
        row = con.execute(
            "select l.articleid, min(u.ID) from learning l join movieurl u"
            " on u.nameid = cast(l.articleid as text)"
            " where l.canlook = 0 and l.articleid >= ? group by l.articleid"
            " order by l.articleid limit 1", (movies // 2,)).fetchone()
    finally:
        con.close()
    if row is None:
        raise ValueError("%s has no visible movie with episodes" % path)
    movie, episode = row
    return {
        "default": "/default.asp",
        "allmovie": "/allmovie.asp",
        "class": "/class.asp?typeid=%s&page=2" % gbk(category),
        "tjmovie": "/tjmovie.asp",
        "newmovie": "/newmovie.asp?page=3",
        "movie": "/movie.asp?id=%d" % movie,
        "look": "/look.asp?id1=%d&id2=%d" % (movie, episode),
        "search": "/search.asp?keyword=%s&typeid=%s" % (gbk(KEYWORD), gbk(SEARCH_FIELD)),
    }


def write(targets, path):
    """One line per page: its name, a tab, its address (read by the in-process benchmark)."""
    with open(path, "w") as out:
        for page in PAGES:
            out.write("%s\t%s\n" % (page, targets[page]))
