"""Benchmark catalogues: the generator's rows in zelvo's own schema.

make-catalogue.py writes a SQLite file with its own table definitions and
indexes (the PHP peer reads that file as it is). zelvo-serve is given a
catalogue made the way an operator makes one: `zelvo-catalogue init` creates
the schema (its column defaults, constraints, indexes and WAL journal), and
the generator's rows are copied into it column by column. The copy is then
compared row for row with the generator's file, so both servers answer from
exactly the same data, and analysed as the generator analyses its file, so
both query planners see the same statistics.
"""

import os
import sqlite3
import subprocess
import sys

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GENERATOR = os.path.join(HERE, "make-catalogue.py")

# The four tables and the columns the generator fills. A column of zelvo's
# schema that is not named here (comeform.dateandtime) keeps its default.
TABLES = {
    "type": ["typeid", "type"],
    "learning": ["articleid", "title", "typeid", "canlook", "best", "hits", "dateandtime",
                 "domurl", "name", "content", '"where"', "howlong", "softlevel", "movietype",
                 "onlinelook"],
    "movieurl": ["ID", "nameid", "url"],
    "comeform": ["id", "comeform", "userid"],
}


class CatalogueError(Exception):
    pass


def generate(path, movies):
    """Runs the generator: a deterministic catalogue of `movies` movies at path."""
    done = subprocess.run([sys.executable, GENERATOR, path, "--movies", str(movies)],
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise CatalogueError("make-catalogue.py failed:\n" + done.stderr)


def columns_of(con, schema, table):
    return [row[1] for row in con.execute('pragma %s.table_info("%s")' % (schema, table))]


def load(generated, target, catalogue_tool):
    """Creates target with `zelvo-catalogue init` and fills it with the rows of generated."""
    if os.path.exists(target):
        os.remove(target)
    done = subprocess.run([catalogue_tool, "init", target], capture_output=True, text=True)
    if done.returncode != 0:
        raise CatalogueError("%s init %s failed: %s" % (catalogue_tool, target, done.stderr.strip()))
    con = sqlite3.connect(target)
    try:
        con.execute("attach database ? as g", (generated,))
        for table, cols in TABLES.items():
            missing = {c.strip('"') for c in cols} - set(columns_of(con, "main", table))
            if missing:
                raise CatalogueError("zelvo's table %s has no column %s"
                                     % (table, ", ".join(sorted(missing))))
            listed = ", ".join(cols)
            con.execute("insert into main.%s (%s) select %s from g.%s" % (table, listed, listed, table))
        con.commit()
        verify(con)
        con.execute("analyze")
        con.commit()
        con.execute("detach database g")
    finally:
        con.close()


def verify(con):
    """Every generated row is in zelvo's table with the same values, and nothing else is."""
    for table, cols in TABLES.items():
        listed = ", ".join(cols)
        for a, b in (("g", "main"), ("main", "g")):
            extra = con.execute("select count(*) from (select %s from %s.%s except select %s from %s.%s)"
                                % (listed, a, table, listed, b, table)).fetchone()[0]
            if extra:
                raise CatalogueError("%d rows of %s.%s differ from %s.%s after the copy"
                                     % (extra, a, table, b, table))
        counts = [con.execute("select count(*) from %s.%s" % (s, table)).fetchone()[0]
                  for s in ("g", "main")]
        if counts[0] != counts[1]:
            raise CatalogueError("%s holds %d rows in the generated file and %d in zelvo's"
                                 % (table, counts[0], counts[1]))
