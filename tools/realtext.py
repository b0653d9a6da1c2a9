"""What structure_check.py and source_check.py share: words, display
columns, running a command on a text, and the table they print.

A word is a run of bytes between white space (space, tab, CR, LF, VT, FF)
that holds a letter, a digit or a byte of 128 or more, once the quote
marks [>] at its start are set aside. So the quote marks, comment leaders
and borders that kox keeps, moves or redraws ([>], [> >], [#], [*], [//],
[*/], [|], rules of [-] or [=]) are not words, while [don't], [x86_64],
[<a@b.org>] and [1.2.3] are; [>Subject:] counts as the word [Subject:],
since kox may set a space after the quote mark it found glued to it.
"""

import os
import subprocess
import unicodedata

WHITE = b" \t\r\n\v\f"


def is_word(token):
    return any(b >= 128 or (b < 128 and chr(b).isalnum()) for b in token)


def words(text, strip=b">"):
    """The words of bytes text, in order (see the module docstring)."""
    result = []
    for token in text.split():
        token = token.lstrip(strip)
        if is_word(token):
            result.append(token)
    return result


def columns(line):
    """Display columns of a line of bytes: tabs to stops every 8 columns,
    UTF-8 characters by their width (0 for marks and format characters but
    the soft hyphen, 2 for wide ones), a stray byte as one column."""
    count = 0
    for c in line.decode("utf-8", "surrogateescape"):
        if c == "\t":
            count += 8 - count % 8
        elif "\udc80" <= c <= "\udcff":
            count += 1
        elif unicodedata.category(c) in ("Mn", "Me") or (
                unicodedata.category(c) == "Cf" and c != "\u00ad"):
            continue
        else:
            count += 2 if unicodedata.east_asian_width(c) in ("W", "F") else 1
    return count


def lines_of(text):
    """Lines of bytes text without their LF (a CR before it stays)."""
    lines = text.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


class Runner:
    """One way of re-flowing a text at a width: kox with option words and
    KOXINIT, or a shell command in which {w} stands for the width."""

    def __init__(self, name, kox=None, options="", koxinit="", shell=None):
        self.name = name
        self.kox = kox
        self.options = options
        self.koxinit = koxinit
        self.shell = shell

    def command(self, width="W", lang=None):
        if self.shell is not None:
            return self.shell.replace("{w}", str(width)).replace("{lang}", lang or "{lang}")
        words = self.options.replace("{lang}", lang or "{lang}")
        return "KOXINIT='%s' %s w%s%s" % (self.koxinit, self.kox, width,
                                          " " + words if words else "")

    def run(self, data, width, lang=None):
        """(output, error text or None) of one run."""
        env = dict(os.environ)
        if self.shell is not None:
            proc = subprocess.run(self.command(width, lang), shell=True, input=data,
                                  capture_output=True, env=env)
        else:
            env["KOXINIT"] = self.koxinit
            argv = [self.kox, "w%d" % width] + self.options.replace("{lang}", lang or "").split()
            proc = subprocess.run(argv, input=data, capture_output=True, env=env)
        out = proc.stdout
        error = None
        if b"kox error:" in out:
            error = out[out.find(b"kox error:"):].decode("utf-8", "replace").strip()
            out = out[:out.find(b"kox error:")]
        if proc.returncode != 0 or proc.stderr:
            error = ((error or "") + " status %d %s" % (
                proc.returncode, proc.stderr.decode("utf-8", "replace").strip())).strip()
        return out, error


def print_table(title, checks, rows):
    """rows: (name, runs, {check: failures}, command, extra columns)."""
    print(title)
    extra = list(rows[0][4].keys()) if rows else []
    head = ["variant", "runs"] + extra + checks
    widths = [max(len(h), 6) for h in head]
    widths[0] = max([len(head[0])] + [len(r[0]) for r in rows])
    print("  ".join(h.rjust(w) if i else h.ljust(w) for i, (h, w) in enumerate(zip(head, widths))))
    print("  ".join("-" * w for w in widths))
    for name, runs, failures, _, more in rows:
        cells = [name, str(runs)] + [str(more[k]) for k in extra] + [
            str(failures.get(c, 0)) for c in checks]
        print("  ".join(c.rjust(w) if i else c.ljust(w) for i, (c, w) in enumerate(zip(cells, widths))))
    print()
    for name, _, _, command, _ in rows:
        print("  %s: %s" % (name, command))
    print()
