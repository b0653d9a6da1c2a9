#!/usr/bin/env python3
"""Differential check: runs two kox executables on the same inputs and
reports every difference in standard output, the report on standard error
or the exit status.

    tools/compare_builds.py [options] OLD NEW

OLD and NEW are kox executables, or git revisions written rev:REVISION
(rev:main, rev:HEAD~3), which are built into a temporary folder first.

Two kinds of input are compared:

  corpora   every file named by --corpora (default: the benchmark corpora
            prose, mail, para-4 and utf8 in build/bench-corpora; make them with
            bench/make-corpus.sh) under each of the option sets below, most
            with KOXBODY=_a_A_0 and some without any body characters;
  random    --random N generated cases (default 3000): a few paragraphs of
            random words with random prefixes, suffixes, quotation levels,
            indentation, rules, vacant, blank and protected lines, tabs,
            carriage returns and odd bytes, a share of them with UTF-8 text
            (accented letters, CJK, combining marks, invalid sequences) and
            mostly under u, under random option words and
            environment variables. --seed makes another series; --with adds
            option words to every random case (--with "f l").

The exit status is 0 when every run agrees, 1 otherwise; each difference
is shown with what is needed to reproduce it (the random case's input is
written to a file).
"""

import argparse
import filecmp
import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

BODY = "_a_A_0"
# The bytes 128 to 255 as body characters too, as the benchmark sets them on
# the UTF-8 corpus: without u they are the bytes of letters in other
# scripts; under u they count only for bytes that are not part of a
# character.
HIGH_BYTES = "".join("_x%02X" % b for b in range(128, 256))

# (environment, option words): at least the sets the speed work must keep
# byte for byte, with letters and digits as body characters, and a few
# without them.
CORPUS_RUNS = [
    ({"KOXBODY": BODY}, []),
    ({"KOXBODY": BODY}, ["q"]),
    ({"KOXBODY": BODY}, ["q", "i"]),
    ({"KOXBODY": BODY}, ["q", "i", "e"]),
    ({"KOXBODY": BODY}, ["r"]),
    ({"KOXBODY": BODY}, ["w20", "h1"]),
    ({"KOXBODY": BODY}, ["j"]),
    ({"KOXBODY": BODY}, ["j", "l"]),
    ({"KOXBODY": BODY}, ["f"]),
    ({"KOXBODY": BODY}, ["f", "l"]),
    ({"KOXBODY": BODY}, ["g"]),
    ({"KOXBODY": BODY}, ["g", "c"]),
    ({"KOXBODY": BODY}, ["t"]),
    ({"KOXBODY": BODY}, ["d"]),
    ({"KOXBODY": BODY}, ["b"]),
    ({"KOXBODY": BODY}, ["e"]),
    ({"KOXBODY": BODY}, ["w9999"]),
    ({"KOXBODY": BODY}, ["w200", "j"]),
    ({"KOXBODY": BODY}, ["R"]),
    ({"KOXBODY": BODY}, ["T8"]),
    ({"KOXBODY": BODY}, ["p2", "s2"]),
    ({"KOXBODY": BODY}, ["w200"]),
    ({"KOXBODY": BODY}, ["w30", "f", "g", "j"]),
    ({"KOXBODY": BODY + ".,)]?", "KOXPROTECT": "+"}, ["T8", "q", "i", "r"]),
    ({}, []),
    ({}, ["q"]),
    ({}, ["w200", "f"]),
    ({"KOXBODY": ""}, ["b", "g", "w60"]),
    ({"KOXBODY": BODY}, ["u"]),
    ({"KOXBODY": BODY}, ["q", "u"]),
    ({"KOXBODY": BODY}, ["j", "u"]),
    ({"KOXBODY": BODY}, ["f", "u"]),
    ({"KOXBODY": BODY}, ["g", "u"]),
    ({"KOXBODY": BODY}, ["w20", "u"]),
    ({"KOXBODY": BODY + HIGH_BYTES}, []),
    ({"KOXBODY": BODY + HIGH_BYTES}, ["u"]),
    ({"KOXBODY": BODY + HIGH_BYTES}, ["w30", "g", "j", "u"]),
]

DEFAULT_CORPORA = ["prose", "mail", "para-4", "utf8"]


def die(text):
    print("compare_builds: " + text, file=sys.stderr)
    sys.exit(2)


def build_revision(revision, work):
    """Builds kox at a git revision in a folder of `work`; returns its path."""
    source = os.path.join(work, "src-" + str(abs(hash(revision))))
    build = source + "-build"
    os.makedirs(source)
    archive = subprocess.run(["git", "-C", ROOT, "archive", revision], stdout=subprocess.PIPE)
    if archive.returncode != 0:
        die("no revision " + revision)
    subprocess.run(["tar", "-x", "-C", source], input=archive.stdout, check=True)
    log = os.path.join(work, "build.log")
    with open(log, "ab") as out:
        for command in (
            ["cmake", "-S", source, "-B", build, "-DBUILD_TESTING=OFF"],
            ["cmake", "--build", build, "-j2", "--target", "kox"],
        ):
            if subprocess.run(command, stdout=out, stderr=out).returncode != 0:
                die("cannot build " + revision + "; see " + log)
    return os.path.join(build, "kox")


def executable(name, work):
    if name.startswith("rev:"):
        return build_revision(name[4:], work)
    if not (os.path.isfile(name) and os.access(name, os.X_OK)):
        die(name + " is not an executable (write rev:REVISION for a git revision)")
    return os.path.abspath(name)


def run_env(extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("KOX")}
    env["LC_ALL"] = "C"
    env.update(extra)
    return env


class Result:
    def __init__(self, status, out_path, err):
        self.status = status
        self.out_path = out_path
        self.err = err


def run(kox, args, env, stdin_path, out_path):
    with open(stdin_path, "rb") as stdin, open(out_path, "wb") as stdout:
        proc = subprocess.run([kox] + args, stdin=stdin, stdout=stdout,
                              stderr=subprocess.PIPE, env=run_env(env), timeout=600)
    return Result(proc.returncode, out_path, proc.stderr)


def same(a, b):
    return (a.status == b.status and a.err == b.err
            and filecmp.cmp(a.out_path, b.out_path, shallow=False))


def describe(env, args):
    words = " ".join("%s=%r" % (k, v) for k, v in sorted(env.items()))
    return (words + " " if words else "") + "kox " + " ".join(args)


def compare_corpora(old, new, corpora, work):
    differences = 0
    runs = 0
    for path in corpora:
        for env, args in CORPUS_RUNS:
            a = run(old, args, env, path, os.path.join(work, "old.out"))
            b = run(new, args, env, path, os.path.join(work, "new.out"))
            runs += 1
            if not same(a, b):
                differences += 1
                print("DIFFERENT: %s < %s (status %d / %d)"
                      % (describe(env, args), path, a.status, b.status))
    print("corpora: %d runs on %d files, %d different" % (runs, len(corpora), differences))
    return differences


# ---- random cases ----

PLAIN = ("a an the of and to in is it on be as by or fox dog text word line "
         "buffer stream value width paragraph quick brown jumps over lazy "
         "memory pointer record").split()
ODD = ["e.g.,", "(quoted.)", "end.)", "x:", "7?", "Why?!", "--", "...", "?!", "(.)",
       "Dr.", "Mr.", "A.", "B.", "42nd", "1999", "(Then", "(hello", "caf\xc3\xa9",
       "\xff\xfe", "a\x01b", "na\xc3\xafve", "_x_", "http://example.org/a/b",
       "a-b-c", "x.y.z"]



def utf8_bytes(texts):
    """The UTF-8 bytes of each text as a str of the characters below 256
    that stand for them, as the other words are written."""
    return [t.encode("utf-8").decode("latin-1") for t in texts]


# Multi-byte words: letters with accents (precomposed and combining), other
# scripts, CJK (two columns wide), sentence ends in and after them, and
# invalid sequences (a lone continuation byte, cut sequences, an overlong
# form, a surrogate, bytes never used).
MULTI = utf8_bytes(["caf\u00e9", "Stra\u00dfe", "\u00d6lmann", "e\u0301tude", "na\u00efve.",
                    "\u0394\u03ad\u03bb\u03c4\u03b1", "\u043f\u0440\u0438\u0432\u0435\u0442",
                    "\u041c\u043e\u0441\u043a\u0432\u0430.", "\u6771\u4eac", "\u65e5\u672c\u8a9e\u306e\u6587\u7ae0",
                    "\u6f22.", "\u3002", "\u201cQuoted.\u201d", "\uff21\uff22\uff23", "\U0001f600",
                    "a\u0300\u0301", ".\u0301", "\u00bfQu\u00e9?", "\u0130stanbul"]) + [
    "\x80", "ab\xc3", "\xe6\xbc", "\xc0\xaf", "\xed\xa0\x80x", "\xf8\xff", "\xf0\x9f\x98"]
MULTI_PREFIXES = utf8_bytes(["\u2502 ", "\u00bb ", "\u2022 ", "\u2502 \u2502 ", "> \u00bb "])
MULTI_SUFFIXES = utf8_bytes([" \u2502", "\u2551", " \u00ab"])


def random_word(rng, multi=False):
    if multi and rng.random() < 0.3:
        word = rng.choice(MULTI)
        if rng.random() < 0.2:
            word += rng.choice(MULTI)
        return word
    r = rng.random()
    if r < 0.6:
        word = rng.choice(PLAIN)
    elif r < 0.75:
        word = rng.choice(PLAIN).capitalize()
    elif r < 0.9:
        word = rng.choice(ODD)
    else:
        word = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(8, 40)))
    if rng.random() < 0.12:
        word += rng.choice(".?!:,")
    return word


def random_body(rng, words, multi=False):
    parts = []
    for k in range(words):
        if k > 0:
            parts.append(rng.choice([" "] * 12 + ["  ", "   ", "\t", " \t"]))
        parts.append(random_word(rng, multi))
    return "".join(parts)


def random_paragraph(rng, lines, multi=False):
    prefixes = ["", "", "> ", "> > ", ">> ", "> > > ", " * ", "# ", "  ", "    ", "| ", "// "]
    suffixes = ["", "", "", " |", " *", "|", " #"]
    if multi:
        prefixes += MULTI_PREFIXES
        suffixes += MULTI_SUFFIXES
    prefix = rng.choice(prefixes)
    suffix = rng.choice(suffixes)
    box_width = rng.randint(15, 50)
    out = []
    for k in range(lines):
        p = prefix
        if k == 0 and rng.random() < 0.2:
            p = rng.choice(["- ", "1. ", "    ", "* ", "> "]) + p
        elif rng.random() < 0.1:
            p = rng.choice(prefixes)
        body = random_body(rng, rng.randint(0 if rng.random() < 0.05 else 1, 12), multi)
        if rng.random() < 0.1:
            body = " " * rng.randint(1, 6) + body
        line = p + body
        if suffix:
            line = line.ljust(box_width) + suffix if rng.random() < 0.8 else line + suffix
        if rng.random() < 0.05:
            line += " " * rng.randint(1, 3)
        if rng.random() < 0.03:
            line += "\r"
        out.append(line)
    return out


def random_separator(rng):
    r = rng.random()
    if r < 0.4:
        return [""] * rng.randint(1, 3)
    if r < 0.5:
        return [rng.choice([" ", "\t", " \r", "\x00"])]
    if r < 0.65:
        return [rng.choice(["", "> ", "# ", " * ", "| "]) + rng.choice("-=*~#") * rng.randint(2, 30)
                + rng.choice(["", "", " |"])]
    if r < 0.75:
        return [rng.choice([">", "> >", ">>", "> > >", " *", "|   |"])]
    if r < 0.85:
        return [rng.choice(["#", "+"]) + " protected\tline  "]
    return []


def random_text(rng, multi=False):
    lines = []
    for _ in range(rng.randint(1, 4)):
        lines += random_paragraph(rng, rng.randint(1, 8), multi)
        lines += random_separator(rng)
    text = "\n".join(lines)
    if rng.random() < 0.85:
        text += "\n"
    if rng.random() < 0.03:
        text = text.replace(" ", "\x00 ", 1)
    # Every character is below 256: latin-1 gives exactly those bytes.
    return text.encode("latin-1")


def random_options(rng, multi=False):
    words = []
    if rng.random() < (0.8 if multi else 0.1):
        words.append("u" + rng.choice(["", "", "1", "0"]))
    if rng.random() < 0.8:
        width = rng.choice([rng.randint(5, 40), rng.randint(20, 90), 9999, 200])
        words.append("w%d" % width)
    for letter, p in (("p", 0.08), ("s", 0.08), ("h", 0.15), ("r", 0.2), ("T", 0.15)):
        if rng.random() < p:
            number = {"p": rng.randint(0, 4), "s": rng.randint(0, 3), "h": rng.randint(0, 3),
                      "r": rng.randint(1, 5), "T": rng.randint(1, 8)}[letter]
            words.append(letter + ("" if rng.random() < 0.2 else str(number)))
    for letter in "bcdefgijlqRt":
        if rng.random() < 0.2:
            words.append(letter + rng.choice(["", "", "1", "0"]))
    if rng.random() < 0.03:
        words.append(rng.choice(["E", "z", "w10000", "T0", "8", "72j"]))
    rng.shuffle(words)
    if len(words) > 2 and rng.random() < 0.3:
        words = ["".join(words[:2])] + words[2:]  # several options in one word
    env = {}
    r = rng.random()
    if r < 0.7:
        env["KOXBODY"] = BODY
    elif r < 0.8:
        env["KOXBODY"] = BODY + (HIGH_BYTES if multi and rng.random() < 0.5 else ".,)]?")
    elif r < 0.9:
        env["KOXBODY"] = ""
    if rng.random() < 0.2:
        env["KOXPROTECT"] = rng.choice(["#", "+", "#+"])
    if rng.random() < 0.1:
        env["KOXQUOTE"] = rng.choice(["> |", "", ">"])
    if rng.random() < 0.05:
        env["KOXINIT"] = rng.choice(["q i", "w50 j", "T8 r"])
    return env, words


def compare_random(old, new, count, seed, work, extra):
    rng = random.Random(seed)
    differences = 0
    input_path = os.path.join(work, "case.txt")
    outcomes = {}
    for case in range(count):
        multi = rng.random() < 0.3  # UTF-8 text, mostly under u
        text = random_text(rng, multi)
        env, args = random_options(rng, multi)
        args = args + extra
        with open(input_path, "wb") as f:
            f.write(text)
        a = run(old, args, env, input_path, os.path.join(work, "old.out"))
        b = run(new, args, env, input_path, os.path.join(work, "new.out"))
        outcomes[a.status] = outcomes.get(a.status, 0) + 1
        if not same(a, b):
            differences += 1
            kept = os.path.join(work, "..", "compare-case-%d-%d.txt" % (seed, case))
            shutil.copy(input_path, kept)
            print("DIFFERENT: random case %d: %s < %s (status %d / %d)"
                  % (case, describe(env, args), os.path.abspath(kept), a.status, b.status))
    print("random: %d cases (seed %d; exit status 0 in %d, 1 in %d), %d different"
          % (count, seed, outcomes.get(0, 0), outcomes.get(1, 0), differences))
    return differences


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--corpora", nargs="*", default=None,
                        help="corpus files (default: prose, mail, para-4 and utf8 of "
                        "build/bench-corpora)")
    parser.add_argument("--random", type=int, default=3000, help="random cases (default 3000)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--with", dest="extra", default="",
                        help="option words added to every random case")
    args = parser.parse_args()

    keep = tempfile.mkdtemp(prefix="compare-builds-")
    work = os.path.join(keep, "work")
    os.makedirs(work)
    try:
        old = executable(args.old, work)
        new = executable(args.new, work)
        corpora = args.corpora
        if corpora is None:
            folder = os.path.join(ROOT, "build", "bench-corpora")
            corpora = [os.path.join(folder, n + ".txt") for n in DEFAULT_CORPORA]
            corpora = [c for c in corpora if os.path.isfile(c)]
            if not corpora:
                print("corpora: none in %s (run bench/make-corpus.sh %s)" % (folder, folder))
        for c in corpora:
            if not os.path.isfile(c):
                die("no corpus " + c)
        differences = compare_corpora(old, new, corpora, work) if corpora else 0
        differences += compare_random(old, new, args.random, args.seed, work, args.extra.split())
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if not os.listdir(keep):
            os.rmdir(keep)
    print("same output, report and status everywhere" if differences == 0
          else "%d differences" % differences)
    return 0 if differences == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
