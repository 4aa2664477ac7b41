"""The figures of a run as Markdown tables, with the ratios and the goals.

Rows are plain dicts (see run's --help for their fields); every table is made
from them alone, so the JSON file written beside the Markdown holds all a
later comparison needs.
"""


def fmt(value, digits=0):
    if value is None:
        return "-"
    if isinstance(value, float):
        return "{:,.{}f}".format(value, digits)
    return "{:,}".format(value)


def ratio(a, b):
    return a / b if a is not None and b else None


def mib(kib):
    return kib / 1024.0 if kib is not None else None


def failed(row):
    return row["non2xx"] + row["socket_errors"]


def table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "|".join("---" for _ in header) + "|"]
    out += ["| " + " | ".join(cells) + " |" for cells in rows]
    return "\n".join(out) + "\n"


def index(rows, mode):
    return {(r["size"], r["conns"], r["page"], r["server"]): r for r in rows if r["mode"] == mode}


def pages_tables(rows, pages):
    by = index(rows, "pages")
    sizes = sorted({k[0] for k in by})
    conns_list = sorted({k[1] for k in by})
    has_php = any(k[3] == "php" for k in by)
    has_pg = any(k[3] == "zelvo-pg" for k in by)
    out = []
    for size in sizes:
        for conns in conns_list:
            header = ["page", "bytes", "zelvo req/s", "p50 ms", "p99 ms", "answers", "RSS MiB", "failed",
                      "nginx req/s", "zelvo/nginx"]
            if has_php:
                header += ["PHP req/s", "zelvo/PHP"]
            if has_pg:
                header += ["PostgreSQL req/s", "p99 ms", "failed"]
            cells = []
            for page in pages:
                z = by.get((size, conns, page, "zelvo"))
                if not z:
                    continue
                n = by.get((size, conns, page, "nginx"))
                line = [page, fmt(z["bytes"]), fmt(z["rps"]), fmt(z["p50_ms"], 2),
                        fmt(z["p99_ms"], 2), fmt(z["requests"]), fmt(mib(z["rss_kib"]), 1),
                        fmt(failed(z)),
                        fmt(n["rps"]) if n else "-", fmt(ratio(z["rps"], n and n["rps"]), 3)]
                if has_php:
                    p = by.get((size, conns, page, "php"))
                    line += [fmt(p["rps"]) if p else "", fmt(ratio(z["rps"], p["rps"]), 2) if p else ""]
                if has_pg:
                    g = by.get((size, conns, page, "zelvo-pg"))
                    line += [fmt(g["rps"]), fmt(g["p99_ms"], 2), fmt(failed(g))] if g else ["-"] * 3
                cells.append(line)
            out.append("### %s movies, %d connections\n\n%s" % (fmt(size), conns, table(header, cells)))
    if len(sizes) > 1:
        small = sizes[0]
        header = ["page", "connections"]
        for size in sizes[1:]:
            header += ["req/s %s" % fmt(small), "req/s %s" % fmt(size),
                       "time %s/%s" % (fmt(size), fmt(small)), "p50 %s/%s" % (fmt(size), fmt(small))]
        cells = []
        for page in pages:
            for conns in conns_list:
                a = by.get((small, conns, page, "zelvo"))
                if not a:
                    continue
                line = [page, str(conns)]
                for size in sizes[1:]:
                    b = by.get((size, conns, page, "zelvo"))
                    line += [fmt(a["rps"]), fmt(b and b["rps"]),
                             fmt(ratio(a["rps"], b and b["rps"]), 2),
                             fmt(ratio(b and b["p50_ms"], a["p50_ms"]), 2)]
                cells.append(line)
        out.append("### Catalogue size: zelvo-serve on %s movies against %s\n\n"
                   "time = requests/s on the small catalogue / requests/s on the large one.\n\n%s"
                   % (" and ".join(fmt(s) for s in sizes[1:]), fmt(small), table(header, cells)))
    return out


def section(rows, mode, title, note, columns):
    """A titled table of the rows of one mode; columns: (heading, row -> cell text)."""
    cells = [[cell(r) for _, cell in columns] for r in rows if r["mode"] == mode]
    if not cells:
        return []
    return ["### %s\n\n%s\n\n%s" % (title, note, table([h for h, _ in columns], cells))]


def writes_table(rows):
    return section(
        rows, "writes",
        "Writing pages (movie.asp counts a view, search.asp without a cookie adds a referrer row)",
        "answered = 2xx/3xx answers wrk counted; written = views or referrer rows in the catalogue "
        "afterwards (answers still in flight when wrk stops are written but not counted).",
        [("page", lambda r: r["page"]), ("server", lambda r: r["server"]),
         ("movies", lambda r: fmt(r["size"])), ("connections", lambda r: str(r["conns"])),
         ("req/s", lambda r: fmt(r["rps"])), ("p50 ms", lambda r: fmt(r["p50_ms"], 2)),
         ("p99 ms", lambda r: fmt(r["p99_ms"], 2)),
         ("answered", lambda r: fmt(r["requests"] - r["non2xx"])),
         ("written", lambda r: fmt(r.get("written"))), ("failed", lambda r: fmt(failed(r)))])


def first_answer_table(rows):
    return section(
        rows, "first-answer", "First answer of a new connection under load",
        "wrk keeps the busy connections on the load page; a new connection every probe interval "
        "asks for the probe address; first answer = connect() to the first byte of the answer.",
        [("server", lambda r: r["server"]), ("movies", lambda r: fmt(r["size"])),
         ("busy connections", lambda r: str(r["conns"])), ("load page", lambda r: r["page"]),
         ("load req/s", lambda r: fmt(r["rps"])), ("load failed", lambda r: fmt(failed(r))),
         ("probe", lambda r: r["probe"]), ("probes", lambda r: fmt(r["probes"])),
         ("p50 ms", lambda r: fmt(r["probe_p50_ms"], 1)), ("p99 ms", lambda r: fmt(r["probe_p99_ms"], 1)),
         ("max ms", lambda r: fmt(r["probe_max_ms"], 1)), ("probes failed", lambda r: fmt(r["probe_failed"])),
         ("first failure", lambda r: r["first_failure"])])


def goals(rows, pages):
    """The project's speed goals, each checked where this run measured what it needs."""
    by = index(rows, "pages")
    sizes = sorted({k[0] for k in by})
    conns_list = sorted({k[1] for k in by})
    zelvo = [r for r in rows if r["mode"] == "pages" and r["server"] == "zelvo"]
    lines = []

    def check(ok, text):
        lines.append("- %s %s" % ("met:" if ok else "MISSED:", text))

    if len(sizes) > 1:
        small, large = sizes[0], sizes[-1]
        worst = []
        for (size, conns, page, server), b in by.items():
            a = by.get((small, conns, page, "zelvo"))
            if server == "zelvo" and size == large and page != "allmovie" and a:
                worst.append((ratio(a["rps"], b["rps"]) or 0, page, conns))
        if worst:
            w = max(worst)
            check(w[0] <= 1.5, "every page but allmovie within 1.5x the time on %s movies as on %s "
                  "(worst %s at %d connections: %.2fx)" % (fmt(large), fmt(small), w[1], w[2], w[0]))
    if 64 in conns_list and sizes and sizes[0] <= 3000:
        size = sizes[0]
        low = [(ratio(by[(size, 64, p, "zelvo")]["rps"], by[(size, 64, p, "nginx")]["rps"]) or 0, p)
               for p in pages if (size, 64, p, "zelvo") in by and (size, 64, p, "nginx") in by]
        if low:
            w = min(low)
            check(w[0] >= 0.25, "every page at least 25%% of nginx at 64 connections on %s movies "
                  "(lowest %s: %.1f%%)" % (fmt(size), w[1], 100 * w[0]))
        for page in ("class", "default"):
            z, p = by.get((size, 64, page, "zelvo")), by.get((size, 64, page, "php"))
            if z and p:
                r = ratio(z["rps"], p["rps"]) or 0
                check(r >= 10, "%s at least 10x the PHP peer (%.1fx)" % (page, r))
    at256 = [r for r in zelvo if r["conns"] == 256]
    if at256:
        w = max(at256, key=lambda r: r["p99_ms"] or 0)
        check((w["p99_ms"] or 0) <= 10, "p99 within 10 ms at 256 connections (worst %s on %s movies: "
              "%.1f ms)" % (w["page"], fmt(w["size"]), w["p99_ms"] or 0))
        w = max(at256, key=lambda r: r["rss_kib"] or 0)
        check(mib(w["rss_kib"] or 0) <= 100, "RSS within 100 MB at 256 connections (highest %.1f MiB)"
              % mib(w["rss_kib"] or 0))
    if zelvo:
        n = sum(failed(r) for r in zelvo)
        check(n == 0, "no failed request (%d failed)" % n)
    return ["### Goals\n\n" + "\n".join(lines) + "\n"] if lines else []


def markdown(meta, rows, pages):
    head = ["## zelvo-serve benchmark, %s\n" % meta["date"],
            "harness %s (%s); measured %s; %d cores; wrk %s per load after a %s warm-up (at most 16 connections), time-out %s; "
            "%s; CPU stolen by the "
            "hypervisor during the run: %s%%; load average at the start: %s\n"
            % (meta["commit"], meta["status"], meta.get("zelvo_serve", "?"), meta["cores"], meta["duration"], meta["warmup"], meta["wrk_timeout"],
               meta["yardsticks"], meta["steal_pct"], meta["load_average_at_start"])]
    parts = pages_tables(rows, pages) + writes_table(rows) + first_answer_table(rows)
    return "\n".join(head + parts + goals(rows, pages))


def comparison(before, after):
    """Rows of two runs side by side, matched by mode, size, connections, page and server."""
    def key(r):
        return (r["mode"], r["size"], r["conns"], r["page"], r["server"])

    def p99(r):   # of a first-answer row: the new connections' first answers
        return r["probe_p99_ms"] if r["mode"] == "first-answer" else r["p99_ms"]
    earlier = {key(r): r for r in before["rows"]}
    cells = []
    for r in after["rows"]:
        b = earlier.get(key(r))
        if not b:
            continue
        cells.append([r["mode"], r["page"], r["server"], fmt(r["size"]), str(r["conns"]),
                      fmt(b["rps"]), fmt(r["rps"]), fmt(ratio(r["rps"], b["rps"]), 2),
                      fmt(p99(b), 2), fmt(p99(r), 2),
                      fmt(mib(b.get("rss_kib")), 1), fmt(mib(r.get("rss_kib")), 1)])
    return ("## Before and after\n\nbefore: %s, %s\nafter: %s, %s\n"
            "(p99 of a first-answer row is that of the new connections' first answers)\n\n"
            % (before["meta"]["date"], before["meta"].get("zelvo_serve", before["meta"]["commit"]),
               after["meta"]["date"], after["meta"].get("zelvo_serve", after["meta"]["commit"]))
            + table(["mode", "page", "server", "movies", "connections", "req/s before", "req/s after",
                     "after/before", "p99 ms before", "p99 ms after", "RSS MiB before",
                     "RSS MiB after"], cells))
