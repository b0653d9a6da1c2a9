#!/usr/bin/python3
"""Measures candidate KOXINIT values on a collection of texts.

For every candidate and every width, kox re-flows each input file (the
candidate in KOXINIT, the width as the one argument) and the output is
compared with the input:

  errors    inputs whose run ended with a report ("kox error:", status 1)
  words     words that come out whole and in the same order, as a share of
            all words (a longest common subsequence of the two word lists);
            words longer than the room their line leaves are set aside,
            since no setting can keep them whole
  depth     among the words of mail replies (inputs with a line that starts
            with ">") that come out whole, the share whose number of ">"
            at the start of their line is unchanged
  rules     rule lines (three or more bytes of at most two kinds, no letter
            or digit, such as [# ------] or [+----+]) of the input that no
            longer stand on a line of their own: they were run into the text
  wide      output lines wider than the width that neither hold a single
            word nor came through unchanged from the input (widths and word
            lengths count display columns when the candidate holds u; the
            CR of a CR LF line end, which m keeps, is no column)

A word is a run of bytes other than white space that holds a letter, a
digit or a byte of 128 or more. Before a line is cut into words, its
leading run of spaces, tabs and the leader characters > # * / ; | % is
set aside, and so is its trailing run of white space and | * / #: those
are the affixes that kox keeps or redraws, not words. Such a character
that touches a word stays part of it ([/usr/lib], [gz*]), except [>].

Example: the input [The cat sat on the mat.] [The dog sat on the log.]
under an empty KOXINIT comes out as one line that has lost the second
"The" and whose "." stands alone at the end: of the 12 words, 9 come out
whole and in order (the second "The" is gone, and "mat" and "log" are
not "mat." and "log."), so 3 are counted lost and 75% kept.

Usage: measure_settings.py KOX INPUT_DIR... [--widths 72,50] [--candidates FILE]

FILE holds one candidate a line; an empty line stands for the empty
KOXINIT. Without it, the built-in list below is measured.
"""

import argparse
import difflib
import os
import re
import subprocess
import sys
import unicodedata

CANDIDATES = [
    "",
    "B=_A_a_0",
    "B=_A_a_0 q i",
    "B=_A_a_0.,)]? q i",
    "B=_A_a_0.,)]? T8 q i",
    "B=_A_a_0.,)]? T8 q i r",
    "B=_A_a_0.,)]? P=+ T8 q i r",
    "B=_A_a_0.,)]?; P=+ T8 q i r",
    "B=_A_a_0.,)]?! P=+ T8 q i r",
    "B=_A_a_0.,)]? P=+ T8 q i r s0",
    "B=_A_a_0.,)]? P=+ T8 q i r h",
    "B=_A_a_0.,)]? P=+ T8 q i r e g",
    "B=_A_a_0.,)]? P=+ T8 q i r m",
    "B=_A_a_0.,)]? P=+ T8 q i r k",
    "B=_A_a_0.,)]? P=+ T8 q i r m k",
]

LEADERS = b" \t>#*/;|%"
TRAILERS = b" \t\r\n\v\f|*/#"
WHITE = b" \t\r\n\v\f"


def is_word(token):
    return any(b >= 128 or chr(b).isalnum() for b in token)


def split_line(line):
    """(leader, words) of one line without its newline.

    A leader or trailer character that touches a word stays with it, so
    [/usr/lib] and [gz*] keep their slash and star; only [>] is always
    taken as a quote mark, as in [>Subject:].
    """
    start = 0
    while start < len(line) and line[start] in LEADERS:
        start += 1
    while start > 0 and start < len(line) and line[start - 1] not in b" \t>":
        start -= 1
    end = len(line)
    while end > start and line[end - 1] in TRAILERS:
        end -= 1
    while end < len(line) and end > start and line[end] not in WHITE and line[end - 1] not in WHITE:
        end += 1
    words = [t for t in line[start:end].split() if is_word(t)]
    return line[:start], words


def depth(leader):
    return leader.count(b">")


def columns(text, utf8):
    """Display columns of bytes after tab expansion: one a byte, or under
    `u` those of the UTF-8 characters (0 for marks and format characters
    but the soft hyphen, 2 for wide ones, 1 for others and stray bytes)."""
    if not utf8:
        return len(text.expandtabs(8))
    count = 0
    for c in text.decode("utf-8", "surrogateescape").expandtabs(8):
        if "\udc80" <= c <= "\udcff":
            count += 1
        elif unicodedata.category(c) in ("Mn", "Me") or (
                unicodedata.category(c) == "Cf" and c != "\u00ad"):
            continue
        else:
            count += 2 if unicodedata.east_asian_width(c) in ("W", "F") else 1
    return count


def words_of(text, width=None, utf8=False):
    """List of (word, quote depth); over-long words left out when width is given."""
    result = []
    for line in text.split(b"\n"):
        leader, words = split_line(line)
        room = None if width is None else width - columns(leader, utf8)
        for word in words:
            if room is not None and columns(word, utf8) > room:
                continue
            result.append((word, depth(leader)))
    return result


def rule_kinds(text):
    """How many rule lines there are of each set of bytes."""
    kinds = {}
    for line in text.split(b"\n"):
        squeezed = bytes(b for b in line if b not in WHITE)
        if (len(squeezed) >= 3 and len(set(squeezed)) <= 2 and not is_word(squeezed)
                and set(squeezed) != {ord(">")}):
            key = frozenset(squeezed)
            kinds[key] = kinds.get(key, 0) + 1
    return kinds


def rules_lost(source, out):
    after = rule_kinds(out)
    return sum(max(0, n - after.get(key, 0)) for key, n in rule_kinds(source).items())


def wide_lines(text, source_lines, width, utf8):
    count = 0
    for line in text.split(b"\n"):
        # A CR that ends the line is its CR LF line end, no column.
        if columns(line[:-1] if line.endswith(b"\r") else line, utf8) <= width or (
                line in source_lines):
            continue
        if len(split_line(line)[1]) <= 1:
            continue
        count += 1
    return count


def measure(kox, path, koxinit, width):
    with open(path, "rb") as f:
        source = f.read()
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "KOXINIT": koxinit}
    run = subprocess.run([kox, "w%d" % width], input=source, capture_output=True, env=env)
    out = run.stdout
    error = run.returncode != 0 or b"kox error:" in out
    if error:
        out = out[: out.find(b"kox error:")] if b"kox error:" in out else out
    utf8 = any(re.fullmatch(r"u1?", word) for word in koxinit.split())
    before = words_of(source, width, utf8)
    after = words_of(out)
    matcher = difflib.SequenceMatcher(None, [w for w, _ in before], [w for w, _ in after],
                                      autojunk=False)
    kept = 0
    depth_kept = 0
    for block in matcher.get_matching_blocks():
        for k in range(block.size):
            kept += 1
            if before[block.a + k][1] == after[block.b + k][1]:
                depth_kept += 1
    mail = any(line.startswith(b">") for line in source.split(b"\n"))
    source_lines = set(source.replace(b"\r", b"").split(b"\n")) | set(source.split(b"\n"))
    return {
        "error": error,
        "words": len(before),
        "kept": kept,
        "mail_words": len(before) if mail else 0,
        "depth_kept": depth_kept if mail else 0,
        "rules": rules_lost(source, out),
        "wide": wide_lines(out, source_lines, width, utf8),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("kox")
    parser.add_argument("inputs", nargs="+")
    parser.add_argument("--widths", default="72,50")
    parser.add_argument("--candidates")
    args = parser.parse_args()
    candidates = CANDIDATES
    if args.candidates:
        with open(args.candidates) as f:
            candidates = [line.rstrip("\n") for line in f]
    widths = [int(w) for w in args.widths.split(",")]
    files = sorted(os.path.join(d, name) for d in args.inputs for name in os.listdir(d)
                   if name.endswith(".txt"))
    print("%d inputs at widths %s, %d runs per candidate" %
          (len(files), ", ".join(map(str, widths)), len(files) * len(widths)))
    print()
    header = "%-32s %6s %13s %13s %5s %4s" % ("KOXINIT", "errors", "words whole", "depth kept",
                                              "rules", "wide")
    print(header)
    print("-" * len(header))
    for koxinit in candidates:
        total = {"error": 0, "words": 0, "kept": 0, "mail_words": 0, "depth_kept": 0, "rules": 0,
                 "wide": 0}
        for width in widths:
            for path in files:
                for key, value in measure(args.kox, path, koxinit, width).items():
                    total[key] += int(value)
        print("%-32s %6d %5d %6.2f%% %5d %6.2f%% %5d %4d" % (
            '"%s"' % koxinit, total["error"], total["words"] - total["kept"],
            100.0 * total["kept"] / max(total["words"], 1),
            total["mail_words"] - total["depth_kept"],
            100.0 * total["depth_kept"] / max(total["mail_words"], 1), total["rules"],
            total["wide"]))
    print()
    print("%d words over all runs, %d of them in mail replies" % (total["words"], total["mail_words"]))
    print("words whole: words lost or broken, then the share kept whole and in order;")
    print("depth kept: words of mail replies off their quote depth, then the share kept.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
