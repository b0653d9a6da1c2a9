#!/usr/bin/env python3
"""Differential check: runs two kox executables on the same inputs and
reports every difference in standard output, the report on standard error
or the exit status.

    tools/compare_builds.py [options] OLD NEW

OLD and NEW are kox executables, or git revisions written rev:REVISION
(rev:main, rev:HEAD~3), which are built into a temporary folder first.

Two kinds of input are compared:

  corpora   every file named by --corpora (default: the benchmark corpora
            prose, mail and para-4 in build/bench-corpora; make them with
            bench/make-corpus.sh) under each of the option sets below, most
            with KOXBODY=_a_A_0 and some without any body characters;
  random    --random N generated cases (default 3000): a few paragraphs of
            random words with random prefixes, suffixes, quotation levels,
            indentation, rules, vacant, blank and protected lines, tabs,
            carriage returns and odd bytes, under random option words and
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
]

DEFAULT_CORPORA = ["prose", "mail", "para-4"]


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


def random_word(rng):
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


def random_body(rng, words):
    parts = []
    for k in range(words):
        if k > 0:
            parts.append(rng.choice([" "] * 12 + ["  ", "   ", "\t", " \t"]))
        parts.append(random_word(rng))
    return "".join(parts)


def random_paragraph(rng, lines):
    prefixes = ["", "", "> ", "> > ", ">> ", "> > > ", " * ", "# ", "  ", "    ", "| ", "// "]
    prefix = rng.choice(prefixes)
    suffix = rng.choice(["", "", "", " |", " *", "|", " #"])
    box_width = rng.randint(15, 50)
    out = []
    for k in range(lines):
        p = prefix
        if k == 0 and rng.random() < 0.2:
            p = rng.choice(["- ", "1. ", "    ", "* ", "> "]) + p
        elif rng.random() < 0.1:
            p = rng.choice(prefixes)
        body = random_body(rng, rng.randint(0 if rng.random() < 0.05 else 1, 12))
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


def random_text(rng):
    lines = []
    for _ in range(rng.randint(1, 4)):
        lines += random_paragraph(rng, rng.randint(1, 8))
        lines += random_separator(rng)
    text = "\n".join(lines)
    if rng.random() < 0.85:
        text += "\n"
    if rng.random() < 0.03:
        text = text.replace(" ", "\x00 ", 1)
    # Every character is below 256: latin-1 gives exactly those bytes.
    return text.encode("latin-1")


def random_options(rng):
    words = []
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
        words.append(rng.choice(["E", "x", "w10000", "T0", "8", "72j"]))
    rng.shuffle(words)
    if len(words) > 2 and rng.random() < 0.3:
        words = ["".join(words[:2])] + words[2:]  # several options in one word
    env = {}
    r = rng.random()
    if r < 0.7:
        env["KOXBODY"] = BODY
    elif r < 0.8:
        env["KOXBODY"] = BODY + ".,)]?"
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
        text = random_text(rng)
        env, args = random_options(rng)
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
                        help="corpus files (default: prose, mail and para-4 of build/bench-corpora)")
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
