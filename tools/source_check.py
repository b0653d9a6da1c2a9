#!/usr/bin/python3
"""Checks that re-flowing whole source files touches their comments alone.

For every file of tools/real-texts/source/<language>/ at every width (72
and 100), each variant re-flows the file and the output is checked:

  error     the run ended with a report or a status other than 0
  code      the code changed. C and C++: the output of
            [gcc -fpreprocessed -dD -E -P] (comments removed, nothing
            expanded) differs once every run of white space is made one
            space (where gcc fails on the input, as below for the rest).
            Python: [ast.dump(ast.parse(...))] differs once each
            docstring's white space is made one space, or the tokenize
            stream differs outside comments (docstrings with their white
            space made one space; the line ends of comment lines left out).
            The rest: the lines that are not comment lines alone (see
            comments.py) differ, in order
  words     the words of the comments (and docstrings) are not the same,
            in the same order (words as in realtext.py, with the comment
            leaders [/] [*] [#] [!] [-] at their start and [*/] at their
            end set aside)
  wide      an output line that is a comment alone is wider than the width
            (display columns from the start of the line) though it neither
            holds a single word nor repeats an input line
  again     re-flowing the output again changes it

Beside the failures, the table counts "reflowed": the input's comment
lines that do not come out unchanged, and "changed": all input lines that
do not (both by a line diff of input and output).

Usage:
  source_check.py [--kox KOX] [--koxinit VALUE] [--variant NAME=WORDS]...
                  [--command NAME=SHELL]... [--clang-format] [--widths 72,100]
                  [--texts DIR] [-v]

Each --variant runs KOX with KOXINIT=VALUE (default empty) and the option
words after the width, {lang} standing for the language folder's name
(default: x=x); --command runs a shell command in which {w} stands for the
width and {lang} for the language; --clang-format adds Debian's
clang-format with ReflowComments: true and ColumnLimit: the width, on the
C and C++ files alone. -v lists every failure.
"""

import argparse
import ast
import concurrent.futures
import difflib
import io
import os
import re
import subprocess
import sys
import tempfile
import tokenize

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from comments import scan  # noqa: E402
from realtext import Runner, columns, lines_of, print_table, words  # noqa: E402
from structure_check import split_assignment  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKS = ["error", "code", "words", "wide", "again"]
LEADERS = b"/*#!-"


def comment_words(lines):
    result = []
    for line in lines:
        for token in line.comment.split():
            token = token.lstrip(LEADERS)
            while token.endswith(b"*/"):
                token = token[:-2]
            result += words(token)
    return result


def gcc_code(data, lang):
    with tempfile.NamedTemporaryFile(suffix=".c" if lang == "c" else ".cpp") as f:
        f.write(data)
        f.flush()
        run = subprocess.run(["gcc", "-fpreprocessed", "-dD", "-E", "-P", "-x",
                              "c" if lang == "c" else "c++", f.name], capture_output=True)
    if run.returncode != 0:
        return None
    return b" ".join(run.stdout.split())


class Collapse(ast.NodeTransformer):
    def generic_visit(self, node):
        super().generic_visit(node)
        body = getattr(node, "body", None)
        if (isinstance(node, (ast.Module, ast.ClassDef, ast.FunctionDef, ast.AsyncFunctionDef))
                and body and isinstance(body[0], ast.Expr)
                and isinstance(body[0].value, ast.Constant) and isinstance(body[0].value.value, str)):
            body[0].value.value = " ".join(body[0].value.value.split())
        return node


def python_code(data):
    """(ast dump, token list) or None where the text does not parse."""
    try:
        text = data.decode("utf-8")
        tree = Collapse().visit(ast.parse(text))
        tokens = []
        comment_rows = set()
        all_tokens = list(tokenize.tokenize(io.BytesIO(data).readline))
        for tok in all_tokens:
            if tok.type == tokenize.COMMENT:
                comment_rows.add(tok.start[0])
        for tok in all_tokens:
            if tok.type == tokenize.COMMENT:
                continue
            if tok.type == tokenize.NL and tok.start[0] in comment_rows:
                continue
            string = tok.string
            if tok.type == tokenize.STRING:
                string = " ".join(string.split())
            tokens.append((tok.type, string))
        return ast.dump(tree), tokens
    except (SyntaxError, UnicodeDecodeError, tokenize.TokenError, ValueError):
        return None


def code_differs(source, out, lang, source_lines, out_lines):
    """Text telling where the code changed, or None."""
    if lang in ("c", "cpp"):
        a, b = gcc_code(source, lang), gcc_code(out, lang)
        if a is not None:
            if a == b:
                return None
            if b is None:
                return "gcc fails on the output"
            i = next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b)))
            return "gcc output differs at %r / %r" % (a[max(0, i - 30):i + 30], b[max(0, i - 30):i + 30])
    if lang == "python":
        a, b = python_code(source), python_code(out)
        if a is not None:
            if b is None:
                return "the output does not parse"
            if a[0] != b[0]:
                return "ast differs"
            if a[1] != b[1]:
                i = next((k for k in range(min(len(a[1]), len(b[1]))) if a[1][k] != b[1][k]), 0)
                return "tokens differ at %r / %r" % (a[1][i:i + 2], b[1][i:i + 2])
            return None
    a = [line.raw for line in source_lines if not line.whole]
    b = [line.raw for line in out_lines if not line.whole]
    if a == b:
        return None
    i = next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b)))
    return "code line %d: %r / %r" % (i + 1, a[i] if i < len(a) else None, b[i] if i < len(b) else None)


def check(runner, path, lang, width):
    """({check: detail}, comment lines re-flowed, lines changed) of one run."""
    with open(path, "rb") as f:
        source = f.read()
    failures = {}
    out, error = runner.run(source, width, lang)
    if error:
        failures["error"] = error.splitlines()[-1][:100]
    source_lines = scan(lang, source)
    try:
        out_lines = scan(lang, out)
    except (SyntaxError, ValueError, tokenize.TokenError):
        out_lines = None
    differs = code_differs(source, out, lang, source_lines, out_lines or [])
    if differs or out_lines is None:
        failures["code"] = differs or "the output does not scan"
        out_lines = out_lines or []
    a, b = comment_words(source_lines), comment_words(out_lines)
    if a != b:
        i = next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b)))
        failures["words"] = "word %d: %r became %r" % (
            i + 1, b" ".join(a[i:i + 3]).decode("utf-8", "replace"),
            b" ".join(b[i:i + 3]).decode("utf-8", "replace"))
    raw_source = set(line.raw for line in source_lines)
    wide = [k + 1 for k, line in enumerate(out_lines) if line.whole and columns(line.raw) > width
            and line.raw not in raw_source and len(words(line.comment)) > 1]
    if wide:
        failures["wide"] = "output lines %s" % wide[:5]
    if not error:
        again, error2 = runner.run(out, width, lang)
        if again != out or error2:
            failures["again"] = "changed on a second run"
    matcher = difflib.SequenceMatcher(None, lines_of(source), lines_of(out), autojunk=False)
    changed = reflowed = 0
    for tag, i1, i2, _, _ in matcher.get_opcodes():
        if tag in ("replace", "delete"):
            changed += i2 - i1
            reflowed += sum(1 for k in range(i1, i2) if k < len(source_lines)
                            and source_lines[k].comment.strip())
    return failures, reflowed, changed


def sources(root):
    result = []
    folder = os.path.join(root, "source")
    for lang in sorted(os.listdir(folder)):
        for name in sorted(os.listdir(os.path.join(folder, lang))):
            result.append((os.path.join(folder, lang, name), lang))
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kox", default=os.path.join(HERE, "..", "build", "kox"))
    parser.add_argument("--koxinit", default="")
    parser.add_argument("--variant", action="append", type=split_assignment, default=[])
    parser.add_argument("--command", action="append", type=split_assignment, default=[])
    parser.add_argument("--clang-format", action="store_true")
    parser.add_argument("--no-kox", action="store_true", help="run no kox variant")
    parser.add_argument("--widths", default="72,100")
    parser.add_argument("--texts", default=os.path.join(HERE, "real-texts"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("-v", "--verbose", action="store_true")
    args = parser.parse_args()
    variants = args.variant or ([] if args.no_kox else [("x", "x")])
    runners = [(Runner(n, kox=args.kox, options=w, koxinit=args.koxinit), None) for n, w in variants]
    runners += [(Runner(n, shell=c), None) for n, c in args.command]
    if args.clang_format:
        runners.append((Runner("clang-format", shell=(
            "clang-format --assume-filename=x.{lang} "
            "--style='{ReflowComments: true, ColumnLimit: {w}}'")),
            {"c", "cpp"}))
    widths = [int(w) for w in args.widths.split(",")]
    items = sources(args.texts)
    langs = {}
    for _, lang in items:
        langs[lang] = langs.get(lang, 0) + 1
    print("%d files (%s) at widths %s" % (len(items), ", ".join(
        "%d %s" % (n, k) for k, n in sorted(langs.items())), ", ".join(map(str, widths))))
    print()
    rows = []
    for runner, only in runners:
        jobs = [(p, l, w) for p, l in items for w in widths if only is None or l in only]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(lambda job: check(runner, *job), jobs))
        failures = {}
        reflowed = changed = 0
        for (path, lang, width), (result, r, c) in zip(jobs, results):
            reflowed += r
            changed += c
            for name, detail in result.items():
                failures[name] = failures.get(name, 0) + 1
                if args.verbose:
                    print("%s w%d %s %s: %s" % (runner.name, width, os.path.relpath(
                        path, os.path.join(args.texts, "source")), name, detail))
        files = len({p for p, _, _ in jobs})
        rows.append((runner.name, len(jobs), failures, runner.command(), {
            "files": files, "reflowed": reflowed, "changed": changed,
            "failed": sum(1 for r in results if r[0])}))
    if args.verbose:
        print()
    print_table("Runs (files x widths) that fail each check:", CHECKS, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
