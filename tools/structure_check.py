#!/usr/bin/python3
"""Checks that re-flowing real texts keeps their words and their structure.

For every text of tools/real-texts/ but the source files (Markdown,
comment blocks and docstrings, commit messages, mail), at every width
(72 and 50), each settings variant re-flows the text and the output is
checked:

  error     the run ended with a report or a status other than 0
  words     the words (see realtext.py: runs between white space that
            hold a letter or a digit, quote marks [>] at their start set
            aside) are not the same, in the same order
  html      Markdown only: the HTML that cmark --unsafe makes of input and
            output differs once every run of white space outside <pre> is
            made one space
  structure a structure line of the input is not kept (table below)
  wide      an output line is wider than the width (display columns, tabs
            to stops of 8) though it neither repeats an input line nor
            holds a single word (after a list item's marker, if any)
  again     re-flowing the output with the same settings changes it

Structure lines, found in the input after the leader of each line (quote
marks; in comment blocks also [/*], [*], [//], [#], [--]); the first kinds
must come out byte for byte and in order, the last two must start a line
(after its leader) with the same marker and first word:

  fence     a ``` or ~~~ fence (also as a list item's text), the lines it
            holds and its closing fence;
            a line that is only a docstring's quotes [\"\"\"] or a comment's
            [/*], [/**], [*/] (which must stand alone, leader aside)
  code      indented code: four or more columns deeper than the last
            prose line before it, after a blank line, a line ending in
            [::] or an Example-like label (one or two words and a colon,
            the last [Example], [Examples], [Usage] or [Output]; the
            prose under [Returns:] and other labels is no code)
  doctest   [>>>] and [...] lines and the output lines after them
  table     a pipe table (header, |---| line, rows), or two or more lines
            whose inner gaps of two or more spaces end in the same column
            (the spaces after a list item's marker or task box aside)
  heading   [#] to [######] and a space (Markdown), or a line underlined by
            [===] or [---] (both lines)
  linkref   [id]: url, where it begins no paragraph
  html      Markdown: the lines of a block that starts with an HTML tag
            after a blank line, to the next blank line (a comment to the
            line that closes it)
  break     Markdown: a thematic break ([---], [***], [___], [* * *])
  trailer   the last paragraph of a commit or mail when every line is
            [Token: value]; the header block at the start of a mail
  list      a list item: [-] [*] [+] [•], [1.] [1)] [a)] [(i)] and a space
  tag       a doc tag: [@word] or [\\word] (two letters or more: [@c] and
            [\\p] are inline commands), [:word:] (a role such as
            [:func:`x`] is inline markup, no tag), a line of one or two
            words and a colon ([Args:]) that begins a paragraph (after a
            blank line, a structure line or a [Name: value] line; [JPEG
            images:] ending a sentence is no tag), and the entries under
            it ([name: text], [name (type): text])

Each kind's items are looked for in the order of their input lines.

Usage:
  structure_check.py [--kox KOX] [--koxinit VALUE] [--variant NAME=WORDS]...
                     [--command NAME=SHELL]... [--fmt] [--widths 72,50]
                     [--texts DIR] [-v]

Each --variant runs KOX with KOXINIT=VALUE (default the recommended value)
and the option words WORDS after the width; --command runs a shell command
in which {w} stands for the width; --fmt adds `fmt -w {w}`. Without
--variant, the variant today='' is run. -v lists every failure.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from realtext import Runner, columns, lines_of, print_table, words  # noqa: E402

RECOMMENDED = "B=_A_a_0.,)]? P=+ T8 q i r"
HERE = os.path.dirname(os.path.abspath(__file__))
KINDS = ["markdown", "comments", "commits", "mail"]
CHECKS = ["error", "words", "html", "structure", "wide", "again"]
STRUCTURES = ["fence", "code", "doctest", "table", "heading", "linkref", "html", "break",
              "trailer", "list", "tag"]

QUOTE_LEAD = re.compile(rb"(?:[ \t]*>[ \t]?)*")
COMMENT_LEAD = re.compile(
    rb"[ \t]*(?:(?:>|/\*+!?|\*+|//[/!]?|#+|--)(?=[ \t\r]|$)[ \t]?)*")
LIST_ITEM = re.compile(
    rb"([-*+]|\xe2\x80\xa2|\d{1,9}[.)]|[a-zA-Z][.)]|\((?:[ivxlc]+|\d+|[a-z])\))[ \t]+\S")
# A list item's marker, which stands before its text as a prefix does.
ITEM_MARKER = re.compile(rb"^\s*(?:[-*+]|\d{1,9}[.)]|[a-z][.)]|\([0-9a-z]+\))\s+")
DOC_TAG = re.compile(rb"(?:[@\\][A-Za-z][A-Za-z0-9_]+(?=[ \t\[{:]|$)|:[A-Za-z][\w ]*:(?!`)(?:\W|$))")
SECTION = re.compile(rb"[A-Z][A-Za-z]*( [A-Za-z]+)?:\r?$")
EXAMPLE = re.compile(rb"(?:\w+ )?(?:[Ee]xamples?|[Uu]sage|[Oo]utput):\r?$")
ENTRY = re.compile(rb"\*{0,2}[A-Za-z_][\w.]*(?:\s*\([^)]*\))?:(?:\s|$)")
FENCE = re.compile(rb"(`{3,}|~{3,})")
DELIMS = {b'"""', b"'''", b'r"""', b"/*", b"/**", b"*/", b"**/", b"/*!"}
BREAK = re.compile(rb" {0,3}([-*_])(?:[ \t]*\1){2,}[ \t]*\r?$")
UNDERLINE = re.compile(rb"(=+|-+)[ \t]*\r?$")
ATX = re.compile(rb"#{1,6}(?:[ \t]|\r?$)")
LINKREF = re.compile(rb" {0,3}\[[^\]]+\]:[ \t]*\S")
HTML = re.compile(rb"<(?:[A-Za-z][A-Za-z0-9-]*|/[A-Za-z][A-Za-z0-9-]*|!--)")
TRAILER = re.compile(rb"[A-Za-z][A-Za-z0-9-]*: \S")
HEADER = re.compile(rb"(?:[A-Za-z][A-Za-z0-9-]*:(?: |\r?$)|From )")
PIPE_DELIM = re.compile(rb"\|?[ \t]*:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)+\|?[ \t]*\r?$")
GAP = re.compile(rb"(?<=[^ .?!:])  +(?=\S)")
# A list item's marker and task box with the spaces after them: where its
# text starts. Their spaces line up no table, and its text may be a fence.
ITEM_HEAD = re.compile(
    rb"(?:[-*+]|\xe2\x80\xa2|\d{1,9}[.)]|[a-zA-Z][.)]|\((?:[ivxlc]+|\d+|[a-z])\))[ \t]+"
    rb"(?:\[[ xX]\][ \t]+)?")


def item_text_start(content):
    m = ITEM_HEAD.match(content)
    return m.end() if m else 0


class Line:
    def __init__(self, raw, kind):
        self.raw = raw
        lead = (COMMENT_LEAD if kind == "comments" else QUOTE_LEAD).match(raw).group(0)
        if not lead.strip():
            lead = b""  # indentation alone is the body's, not a leader
        body = raw[len(lead):]
        self.content = body.strip(b" \t\r")
        self.indent = columns(body[:len(body) - len(body.lstrip(b" \t"))])
        self.blank = not self.content

    def key(self, count):
        return tuple(self.content.split()[:count])


def structure(text, kind):
    """{structure kind: [(mode, item)]}: mode "line" for a line to keep
    byte for byte, "alone" for a content to stand alone on a line, "start"
    for the first words a line must start with."""
    raws = lines_of(text)
    lines = [Line(r, kind) for r in raws]
    found = {s: [] for s in STRUCTURES}
    taken = [False] * len(lines)

    def keep(s, i, mode="line"):
        if not taken[i]:
            taken[i] = True
            item = {"line": raws[i], "alone": raws[i].strip(), "start": None}[mode]
            if mode == "start":
                # The marker and the first word; the marker alone where
                # the two are too long to share a line at the narrowest
                # width checked, as [@link] and a long URL under k.
                two = lines[i].key(2)
                item = lines[i].key(1 if len(two) < 2 or len(b" ".join(two)) > 40 else 2)
            found[s].append((mode, item, i))

    n = len(lines)
    # Fences and the lines they hold.
    i = 0
    while i < n:
        m = FENCE.match(lines[i].content, item_text_start(lines[i].content))
        # A backtick fence's info string holds no backtick: [```x``` y] is
        # inline code.
        if m and m.group(1)[:1] == b"`" and b"`" in lines[i].content[m.end():]:
            m = None
        if m:
            mark = m.group(1)
            j = i + 1
            while j < n and not (lines[j].content.startswith(mark[:1] * len(mark))
                                 and lines[j].content.strip(mark[:1]) == b""):
                j += 1
            for k in range(i, min(j + 1, n)):
                keep("fence", k)
            i = j + 1
            continue
        if raws[i].strip() in DELIMS:
            keep("fence", i, "alone")
        i += 1
    # Trailers and mail headers.
    if kind in ("commits", "mail"):
        end = n
        while end > 0 and lines[end - 1].blank:
            end -= 1
        start = end
        while start > 0 and not lines[start - 1].blank:
            start -= 1
        if start > 0 and end > start and all(TRAILER.match(raws[k]) for k in range(start, end)):
            for k in range(start, end):
                keep("trailer", k)
        if kind == "mail" and n and HEADER.match(raws[0]):
            k = 0
            while k < n and raws[k].strip(b"\r") and (HEADER.match(raws[k]) or raws[k][:1] in b" \t"):
                keep("trailer", k)
                k += 1
    # Pipe tables.
    for i in range(n - 1):
        if b"|" in lines[i].content and PIPE_DELIM.match(lines[i + 1].content) and not taken[i]:
            k = i
            while k < n and b"|" in lines[k].content:
                keep("table", k)
                k += 1
    # Column-aligned text.
    ends = [set(m.end() for m in GAP.finditer(line.content)
                if m.end() > item_text_start(line.content)) if not taken[i] else set()
            for i, line in enumerate(lines)]
    for i in range(n - 1):
        if ends[i] & ends[i + 1] and lines[i].indent == lines[i + 1].indent:
            keep("table", i)
            keep("table", i + 1)
    # Line by line: doctest, indented code, headings, the rest.
    base = None  # the indentation of the prose that code must be deeper than
    code = False
    doctest = False
    section = None
    for i, line in enumerate(lines):
        if taken[i]:
            continue
        prev = lines[i - 1] if i else None
        if line.blank:
            doctest = False
            continue
        c = line.content
        if re.match(rb"(>>>|\.\.\.)(\s|$)", c) and (c.startswith(b">>>") or doctest):
            doctest = True
            keep("doctest", i)
            continue
        if doctest:
            keep("doctest", i)
            continue
        if section is not None and line.indent <= section:
            section = None
        if section is not None and ENTRY.match(c):
            keep("tag", i, "start")
            continue
        if base is None:
            base = line.indent
        opener = prev is None or prev.blank or prev.content.endswith(b"::") or EXAMPLE.match(
            prev.content)
        if line.indent >= base + 4 and (code or opener) and kind != "commits" or (
                code and line.indent >= base + 4):
            code = True
            keep("code", i)
            continue
        code = False
        if i + 1 < n and not taken[i + 1] and UNDERLINE.match(lines[i + 1].content) and (
                kind == "markdown" or len(lines[i + 1].content) >= 3) and not LIST_ITEM.match(c):
            keep("heading", i)
            keep("heading", i + 1)
            continue
        if kind == "markdown":
            if ATX.match(c) and line.indent <= 3:
                shared = [j for j in (i - 1, i + 1) if 0 <= j < n
                          and lines[j].content[:2] == c[:2]]
                if not shared:
                    keep("heading", i)
                    continue
            if BREAK.match(c) and (prev is None or prev.blank or not c.startswith(b"-")):
                keep("break", i)
                continue
            if HTML.match(c) and line.indent <= 3 and (prev is None or prev.blank):
                # A comment ends at the line that closes it, other HTML
                # blocks at a blank line.
                k = i
                while k < n and not lines[k].blank:
                    keep("html", k)
                    k += 1
                    if c.startswith(b"<!--") and b"-->" in lines[k - 1].content:
                        break
                continue
        # A definition cannot interrupt a paragraph: there it is text.
        if LINKREF.match(c) and line.indent <= 3 and (
                prev is None or prev.blank or taken[i - 1] or LINKREF.match(prev.content)
                or ATX.match(prev.content)):
            keep("linkref", i)
            continue
        if LIST_ITEM.match(c):
            base = line.indent + len(c.split()[0]) + 1
            keep("list", i, "start")
            continue
        label = SECTION.match(c) and (prev is None or prev.blank or taken[i - 1]
                                      or TRAILER.match(prev.content))
        if DOC_TAG.match(c) or label:
            keep("tag", i, "start")
            if label:
                section = line.indent
            continue
        base = line.indent
    for items in found.values():
        items.sort(key=lambda item: item[2])
    return found


def lost_structure(source, out, kind):
    """{structure kind: [input line numbers of items not kept]}."""
    outs = lines_of(out)
    out_lines = [Line(r, kind) for r in outs]
    lost = {}
    for s, items in structure(source, kind).items():
        pos = 0
        for mode, item, where in items:
            start = pos
            while pos < len(outs):
                o = outs[pos]
                pos += 1
                if mode == "line" and o == item:
                    break
                if mode == "alone" and o.strip() == item:
                    break
                if mode == "start" and out_lines[pos - 1].key(len(item)) == item:
                    break
            else:
                # The next item is looked for where this one was, so that
                # one loss is not counted again for every item after it.
                lost.setdefault(s, []).append(where + 1)
                pos = start
    return lost


def normal_html(html):
    parts = re.split(r"(<pre[^>]*>.*?</pre>)", html, flags=re.S)
    return "".join(p if p.startswith("<pre") else re.sub(r"\s+", " ", p) for p in parts).strip()


def cmark_html(data):
    run = subprocess.run(["cmark", "--unsafe"], input=data, capture_output=True)
    return normal_html(run.stdout.decode("utf-8", "replace"))


def check(runner, path, kind, width):
    """{check: detail} of the failures of one run."""
    with open(path, "rb") as f:
        source = f.read()
    failures = {}
    out, error = runner.run(source, width)
    if error:
        failures["error"] = error.splitlines()[-1][:100]
    before, after = words(source), words(out)
    if before != after:
        i = next((k for k in range(min(len(before), len(after))) if before[k] != after[k]),
                 min(len(before), len(after)))
        failures["words"] = "word %d: %r became %r" % (
            i + 1, b" ".join(before[i:i + 3]).decode("utf-8", "replace"),
            b" ".join(after[i:i + 3]).decode("utf-8", "replace"))
    if kind == "markdown" and cmark_html(source) != cmark_html(out):
        a, b = cmark_html(source), cmark_html(out)
        i = next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b)))
        failures["html"] = "at %r / %r" % (a[max(0, i - 20):i + 30], b[max(0, i - 20):i + 30])
    lost = lost_structure(source, out, kind)
    if lost:
        failures["structure"] = lost
    source_lines = set(lines_of(source))
    wide = [k + 1 for k, line in enumerate(lines_of(out))
            if columns(line) > width and line not in source_lines
            and len(words(ITEM_MARKER.sub(b"", line))) > 1]
    if wide:
        failures["wide"] = "output lines %s" % wide[:5]
    if not error:
        again, error2 = runner.run(out, width)
        if again != out or error2:
            diff = next((k for k, (x, y) in enumerate(zip(lines_of(out), lines_of(again)))
                         if x != y), None)
            failures["again"] = "first change at output line %s" % (
                diff + 1 if diff is not None else "end")
    return failures


def texts(root):
    result = []
    for kind in KINDS:
        folder = os.path.join(root, kind)
        if os.path.isdir(folder):
            result += [(os.path.join(folder, name), kind) for name in sorted(os.listdir(folder))]
    return result


def split_assignment(text):
    name, sep, value = text.partition("=")
    if not sep:
        raise argparse.ArgumentTypeError("expected NAME=VALUE, got %r" % text)
    return name, value


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kox", default=os.path.join(HERE, "..", "build", "kox"))
    parser.add_argument("--koxinit", default=RECOMMENDED)
    parser.add_argument("--variant", action="append", type=split_assignment, default=[])
    parser.add_argument("--command", action="append", type=split_assignment, default=[])
    parser.add_argument("--fmt", action="store_true")
    parser.add_argument("--widths", default="72,50")
    parser.add_argument("--texts", default=os.path.join(HERE, "real-texts"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("-v", "--verbose", action="store_true")
    args = parser.parse_args()
    if not shutil.which("cmark"):
        print("cmark is missing (Debian package cmark): the html check needs it", file=sys.stderr)
        return 2
    variants = args.variant or [("today", "")]
    runners = [Runner(n, kox=args.kox, options=w, koxinit=args.koxinit) for n, w in variants]
    runners += [Runner(n, shell=c) for n, c in args.command]
    if args.fmt:
        runners.append(Runner("fmt", shell="fmt -w {w}"))
    widths = [int(w) for w in args.widths.split(",")]
    items = texts(args.texts)
    counts = {}
    for _, kind in items:
        counts[kind] = counts.get(kind, 0) + 1
    print("%d texts (%s) at widths %s" % (len(items), ", ".join(
        "%d %s" % (counts[k], k) for k in KINDS if k in counts), ", ".join(map(str, widths))))
    print()
    rows, by_kind = [], []
    for runner in runners:
        jobs = [(p, k, w) for p, k in items for w in widths]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(lambda job: check(runner, *job), jobs))
        failures, lost_items, lost_runs = {}, {}, {}
        for (path, kind, width), result in zip(jobs, results):
            for name, detail in result.items():
                failures[name] = failures.get(name, 0) + 1
                if args.verbose:
                    print("%s w%d %s %s: %s" % (runner.name, width, os.path.relpath(path, args.texts),
                                                name, detail))
            for s, where in result.get("structure", {}).items():
                lost_items[s] = lost_items.get(s, 0) + len(where)
                lost_runs[s] = lost_runs.get(s, 0) + 1
        failed = sum(1 for r in results if r)
        rows.append((runner.name, len(jobs), failures, runner.command(), {"failed": failed}))
        by_kind.append((runner.name, len(jobs), lost_runs, runner.command(), {}))
    if args.verbose:
        print()
    print_table("Runs that fail each check:", CHECKS, rows)
    print_table("Runs that lose structure lines, by kind:", STRUCTURES, by_kind)
    return 0


if __name__ == "__main__":
    sys.exit(main())
