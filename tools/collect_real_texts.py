#!/usr/bin/python3
"""Gathers the collection of real texts in tools/real-texts/ from the files
that this machine's Debian packages installed, and writes SOURCES.md.

The texts are for measuring kox on what people re-flow (structure_check.py,
source_check.py), never for tests. Kinds, one folder each:

  markdown/         Markdown files from /usr/share/doc and the Python library
  comments/         comment blocks and docstrings cut out of their files:
                    Doxygen /** */ and GNU /* */ blocks and // runs from C and
                    C++ headers, Python docstrings and # blocks, # blocks of
                    shell scripts (each block as it stood, indentation kept)
  commits/          commit messages from changelogs kept as git logs
  mail/             mail: test messages of the Python library, commit
                    messages that quote mail, quoted text in packaged docs
  source/<lang>/    whole source files in several languages

The choice is fixed by sorted paths, so running this again on a machine
with the same packages gives the same files. Packages it draws on that are
not in the base image: cmark (for the checks), lua-penlight, ruby3.1,
librust-memchr-dev, golang-1.19-src, libpython3.11-testsuite.

Usage: collect_real_texts.py [OUT_DIR]   (default tools/real-texts)
"""

import ast
import glob
import gzip
import hashlib
import io
import os
import re
import subprocess
import sys
import tokenize

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "real-texts")


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".gz"):
        data = gzip.decompress(data)
    return data


def spread(items, count):
    """Up to count items taken evenly from the sorted list."""
    items = sorted(items)
    if len(items) <= count:
        return items
    return [items[i * len(items) // count] for i in range(count)]


class Collection:
    def __init__(self, out):
        self.out = out
        self.entries = []  # (stored name, original path, note)
        self.seen = set()

    def add(self, kind, name, data, origin, note=""):
        digest = hashlib.sha1(data).hexdigest()
        if digest in self.seen:
            return False
        self.seen.add(digest)
        path = os.path.join(self.out, kind, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        self.entries.append((os.path.join(kind, name), origin, note))
        return True

    def write_sources(self):
        origins = sorted({o for _, o, _ in self.entries})
        owner = owners(origins)
        lines = [
            "# Where the real texts come from",
            "",
            "Made by `tools/collect_real_texts.py` from the files that Debian's packages",
            "installed on this machine. For measuring only; tests use their own fixtures.",
            "Each file keeps the licence its package's copyright file states (below, the",
            "licence of its `Files: *` stanza, or the licences named in the file).",
            "",
            "| file | package | version | original path | licence |",
            "| --- | --- | --- | --- | --- |",
        ]
        for name, origin, note in sorted(self.entries):
            package = owner.get(origin, "?")
            version = package_version(package)
            where = origin + (" (%s)" % note if note else "")
            lines.append("| %s | %s | %s | %s | %s |" % (name, package, version, where,
                                                      licence(package)))
        with open(os.path.join(self.out, "SOURCES.md"), "w") as f:
            f.write("\n".join(lines) + "\n")


def owners(paths):
    result = {}
    for start in range(0, len(paths), 200):
        chunk = paths[start:start + 200]
        run = subprocess.run(["dpkg", "-S"] + chunk, capture_output=True, text=True)
        for line in run.stdout.splitlines():
            package, _, path = line.partition(": ")
            result[path] = package.split(",")[0].strip()
        for path in chunk:
            if path not in result:
                real = os.path.realpath(path)
                run = subprocess.run(["dpkg", "-S", real], capture_output=True, text=True)
                if run.stdout:
                    result[path] = run.stdout.partition(": ")[0].split(",")[0].strip()
    return result


_versions = {}


def package_version(package):
    if package not in _versions:
        run = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package],
                             capture_output=True, text=True)
        _versions[package] = run.stdout.strip() or "?"
    return _versions[package]


_licences = {}
KNOWN = ["GPL-2+", "GPL-3+", "LGPL-2.1+", "LGPL-2+", "LGPL-3+", "BSD-3-clause", "BSD-2-clause",
         "MIT", "Expat", "Apache-2.0", "PSF-2", "Zlib", "Artistic", "Ruby", "BSD", "ISC"]


def licence(package):
    if package in _licences:
        return _licences[package]
    name = package.split(":")[0]
    path = "/usr/share/doc/%s/copyright" % name
    text = ""
    if os.path.exists(path):
        text = read(path).decode("utf-8", "replace")
    found = ""
    if text.startswith("Format:"):
        for stanza in re.split(r"\n\s*\n", text):
            files = re.search(r"^Files:\s*(.*)$", stanza, re.M)
            lic = re.search(r"^License:\s*(.*)$", stanza, re.M)
            if files and lic and files.group(1).split()[0] == "*":
                found = lic.group(1).strip()
                break
    if not found and text:
        named = [k for k in KNOWN if re.search(r"\b%s\b" % re.escape(k), text)]
        gpl = re.search(r"GNU (Lesser |Library )?General Public License", text)
        if gpl:
            named.insert(0, gpl.group(0))
        found = ", ".join(named[:3]) if named else "see copyright file"
    _licences[package] = (found or "no copyright file").replace("|", "/")
    return _licences[package]


def package_dir(path):
    m = re.match(r"/usr/share/doc/([^/]+)/", path)
    return m.group(1) if m else os.path.dirname(path)


def flat(path):
    return re.sub(r"[^A-Za-z0-9._-]+", "_", path.strip("/"))


# ---------------------------------------------------------------- Markdown

def collect_markdown(c):
    candidates = []
    for pattern in ["/usr/share/doc/**/*.md", "/usr/share/doc/**/*.md.gz",
                    "/usr/share/doc/**/*.markdown", "/usr/lib/python3/dist-packages/**/*.md",
                    "/usr/lib/python3.11/**/*.md", "/usr/share/gocode/**/*.md",
                    "/usr/share/cargo/**/*.md", "/usr/share/go-1.19/**/*.md",
                    "/usr/share/lua/**/*.md"]:
        candidates += glob.glob(pattern, recursive=True)
    by_dir = {}
    for path in sorted(set(candidates)):
        if os.path.islink(path):
            continue
        size = len(read(path))
        if 400 <= size <= 25000:
            by_dir.setdefault(package_dir(path), []).append(path)
    # At most two files of one package, then an even spread.
    chosen = []
    for paths in by_dir.values():
        chosen += spread(paths, 2)
    for path in spread(chosen, 60):
        name = flat(path)
        name = re.sub(r"(\.md)?\.gz$", ".md", name)
        if not name.endswith((".md", ".markdown")):
            name += ".md"
        c.add("markdown", name, read(path), path, "gunzipped" if path.endswith(".gz") else "")


# ---------------------------------------------------------------- comments

def c_blocks(text):
    """(kind, first line, lines) of comment blocks in C or C++ text."""
    lines = text.split("\n")
    blocks = []
    i = 0
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if stripped.startswith("/*") and "*/" not in stripped:
            j = i
            while j < len(lines) and "*/" not in lines[j][(lines[j].find("/*") + 2 if j == i else 0):]:
                j += 1
            if j >= len(lines):
                break
            block = lines[i:j + 1]
            end = block[-1]
            if end.strip().endswith("*/") and len(block) >= 4:
                if stripped.startswith("/**") or stripped.startswith("/*!"):
                    kind = "doxygen"
                elif re.match(r"/\*\s*\w", stripped) and not end.strip().startswith("*"):
                    kind = "gnu"
                else:
                    kind = "block"
                blocks.append((kind, i + 1, block))
            i = j + 1
            continue
        if stripped.startswith("//"):
            j = i
            while j < len(lines) and lines[j].strip().startswith("//"):
                j += 1
            if j - i >= 3:
                blocks.append(("slashes", i + 1, lines[i:j]))
            i = j
            continue
        i += 1
    return blocks


def prose(block):
    letters = sum(ch.isalpha() for line in block for ch in line)
    words = sum(len(line.split()) for line in block)
    return letters >= 120 and words >= 20 and not any("Copyright" in line for line in block)


def collect_c_comments(c):
    headers = sorted(glob.glob("/usr/include/**/*.h", recursive=True))
    headers += sorted(glob.glob("/usr/include/c++/12/bits/*.h"))
    quota = {"doxygen": 45, "gnu": 35, "block": 15, "slashes": 20}
    found = {k: [] for k in quota}
    for path in headers:
        try:
            text = read(path).decode("utf-8")
        except (UnicodeDecodeError, OSError):
            continue
        taken = set()
        for kind, first, block in c_blocks(text):
            if kind in taken or not prose(block) or len(block) > 60:
                continue
            taken.add(kind)
            found[kind].append((path, first, block))
    for kind, items in found.items():
        # One block a directory at most keeps the packages varied.
        by_dir = {}
        for item in items:
            by_dir.setdefault(os.path.dirname(item[0]), []).append(item)
        picks = [spread(v, 1)[0] for v in by_dir.values()] if len(by_dir) >= quota[kind] else items
        for path, first, block in spread(picks, quota[kind]):
            name = "c-%s-%s-%d.txt" % (kind, flat(path.replace("/usr/include/", "")), first)
            c.add("comments", name, ("\n".join(block) + "\n").encode(), path,
                  "lines %d-%d" % (first, first + len(block) - 1))


def python_docstrings(text):
    tree = ast.parse(text)
    lines = text.split("\n")
    result = []
    for node in ast.walk(tree):
        if isinstance(node, (ast.Module, ast.ClassDef, ast.FunctionDef, ast.AsyncFunctionDef)):
            body = node.body
            if (body and isinstance(body[0], ast.Expr) and isinstance(body[0].value, ast.Constant)
                    and isinstance(body[0].value.value, str)):
                expr = body[0]
                result.append((expr.lineno, lines[expr.lineno - 1:expr.end_lineno]))
    return sorted(result)


def hash_blocks(text, skip_first=True):
    """Runs of three or more lines that hold a # comment alone."""
    lines = text.split("\n")
    result = []
    i = 1 if skip_first and text.startswith("#!") else 0
    while i < len(lines):
        if lines[i].lstrip().startswith("#") and not lines[i].lstrip().startswith("#!"):
            j = i
            indent = len(lines[i]) - len(lines[i].lstrip())
            while (j < len(lines) and lines[j].lstrip().startswith("#")
                   and len(lines[j]) - len(lines[j].lstrip()) == indent):
                j += 1
            if j - i >= 3:
                result.append((i + 1, lines[i:j]))
            i = j
        else:
            i += 1
    return result


def collect_python_comments(c):
    files = sorted(glob.glob("/usr/lib/python3.11/*.py") + glob.glob("/usr/lib/python3.11/*/*.py")
                   + glob.glob("/usr/lib/python3/dist-packages/*/*.py"))
    files = [f for f in files if "/test/" not in f and "/tests/" not in f]
    docs, blocks = [], []
    for path in files:
        try:
            text = read(path).decode("utf-8")
            strings = python_docstrings(text)
        except (SyntaxError, UnicodeDecodeError, ValueError):
            continue
        long = [(n, d) for n, d in strings if len(d) >= 5 and prose(d)]
        if long:
            docs.append((path,) + spread(long, 1)[0])
        hb = [(n, b) for n, b in hash_blocks(text) if prose(b)]
        if hb:
            blocks.append((path,) + spread(hb, 1)[0])
    for path, first, block in spread(docs, 50):
        c.add("comments", "py-docstring-%s-%d.txt" % (flat(path.split("/python3")[-1]), first),
              ("\n".join(block) + "\n").encode(), path,
              "lines %d-%d" % (first, first + len(block) - 1))
    for path, first, block in spread(blocks, 25):
        c.add("comments", "py-hash-%s-%d.txt" % (flat(path.split("/python3")[-1]), first),
              ("\n".join(block) + "\n").encode(), path,
              "lines %d-%d" % (first, first + len(block) - 1))


def shell_scripts():
    result = []
    for path in sorted(glob.glob("/usr/bin/*") + glob.glob("/usr/sbin/*")
                       + glob.glob("/usr/share/**/*.sh", recursive=True)):
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            head = f.read(64)
        if re.match(rb"#! ?/(usr/)?bin/(env )?(ba|da)?sh\b", head) or (
                path.endswith(".sh") and not head.startswith(b"#!/usr/bin/perl")):
            result.append(path)
    return result


def collect_shell_comments(c):
    blocks = []
    for path in shell_scripts():
        try:
            text = read(path).decode("utf-8")
        except UnicodeDecodeError:
            continue
        hb = [(n, b) for n, b in hash_blocks(text) if prose(b)
              and not any("Copyright" in x or "License" in x for x in b)]
        if hb:
            blocks.append((path,) + spread(hb, 1)[0])
    for path, first, block in spread(blocks, 15):
        c.add("comments", "sh-hash-%s-%d.txt" % (flat(path), first),
              ("\n".join(block) + "\n").encode(), path,
              "lines %d-%d" % (first, first + len(block) - 1))


# ---------------------------------------------------------------- commits, mail

def git_log_messages(text):
    """(commit id or author line, message) of a changelog written by git log."""
    result = []
    for part in re.split(r"\n(?=commit [0-9a-f]{40}\n|Author: )", text):
        head, sep, body = part.partition("\n\n")
        if not sep or "Author:" not in head:
            continue
        message = []
        for line in body.split("\n"):
            if line.startswith("    "):
                message.append(line[4:])
            elif line.strip() == "":
                message.append("")
            else:
                break
        while message and message[-1].strip() == "":
            message.pop()
        ident = head.split("\n")[0]
        result.append((ident, [line.rstrip(" ") if line.strip() == "" else line
                               for line in message]))
    return result


def collect_commits(c):
    logs = []
    for path in sorted(glob.glob("/usr/share/doc/*/changelog.gz") + glob.glob("/usr/share/doc/*/ChangeLog.gz")):
        head = read(path)[:200]
        if re.match(rb"(commit [0-9a-f]{40}\n)?Author: ", head):
            logs.append(path)
    seen_logs = set()
    commits, mails = [], []
    for path in logs:
        data = read(path)
        if hashlib.sha1(data).hexdigest() in seen_logs:
            continue
        seen_logs.add(hashlib.sha1(data).hexdigest())
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            continue
        mine, quoting = [], []
        for ident, message in git_log_messages(text):
            body = [line for line in message[2:] if line.strip()]
            if len(body) < 3 or len(message) > 80:
                continue
            if sum(line.startswith(">") for line in message) >= 3:
                quoting.append((ident, message))
            elif any(re.match(r"[A-Z][a-z]+(-[a-z]+)+: ", line) for line in message[-2:]):
                mine.append((ident, message))
        commits += [(path,) + m for m in spread(mine, 8)]
        mails += [(path,) + m for m in spread(quoting, 3)]
    for path, ident, message in spread(commits, 45):
        tag = re.search(r"[0-9a-f]{12}", ident)
        name = "%s-%s.txt" % (package_dir(path), tag.group(0) if tag else hashlib.sha1(
            "\n".join(message).encode()).hexdigest()[:12])
        c.add("commits", name, ("\n".join(message) + "\n").encode(), path,
              "gunzipped, message of " + ident.replace("|", "/"))
    for path, ident, message in mails:
        tag = re.search(r"[0-9a-f]{12}", ident)
        name = "commit-%s-%s.txt" % (package_dir(path), tag.group(0) if tag else hashlib.sha1(
            "\n".join(message).encode()).hexdigest()[:12])
        c.add("mail", name, ("\n".join(message) + "\n").encode(), path,
              "gunzipped, message of " + ident.replace("|", "/"))


def collect_mail(c):
    for path in sorted(glob.glob("/usr/lib/python3.11/test/test_email/data/msg_*.txt")):
        data = read(path)
        head, _, body = data.partition(b"\n\n")
        if b"multipart" in head.lower() or b"base64" in head.lower():
            continue
        if len([line for line in body.split(b"\n") if len(line.split()) >= 4]) >= 3:
            c.add("mail", "python-email-" + os.path.basename(path), data, path)
    # Replies quoted in packaged docs: the paragraphs around each run of > lines.
    for path in ["/usr/share/doc/make/Explanations.gz", "/usr/share/doc/openssl/README.Debian"]:
        if not os.path.exists(path):
            continue
        paragraphs = re.split(rb"\n\s*\n", read(path))
        for i, para in enumerate(paragraphs):
            if sum(line.lstrip().startswith(b">") for line in para.split(b"\n")) >= 4:
                text = b"\n\n".join(paragraphs[max(0, i - 1):i + 2]) + b"\n"
                c.add("mail", "%s-%d.txt" % (flat(path).replace(".gz", ""), i), text, path,
                      "paragraphs %d-%d" % (max(0, i - 1) + 1, i + 2))


# ---------------------------------------------------------------- source files

SOURCE_GLOBS = {
    "c": ["/usr/include/*.h", "/usr/include/*/*.h", "/usr/share/doc/zlib1g-dev/examples/*.c",
          "/usr/share/vim/vim90/macros/maze/*.c", "/usr/share/doc/libstemmer0d/examples/*.c"],
    "cpp": ["/usr/include/c++/12/bits/*.h", "/usr/include/c++/12/*", "/usr/include/gtest/*.h",
            "/usr/include/benchmark/*.h", "/usr/src/googletest/*/src/*.cc",
            "/usr/include/unicode/*.h"],
    "python": ["/usr/lib/python3.11/*.py", "/usr/lib/python3.11/*/*.py",
               "/usr/lib/python3/dist-packages/*/*.py"],
    "shell": [],  # shell_scripts()
    "perl": ["/usr/share/perl5/*.pm", "/usr/share/perl5/*/*.pm", "/usr/share/perl/5.36/*.pm",
             "/usr/share/perl/5.36/*/*.pm"],
    "ruby": ["/usr/lib/ruby/3.1.0/*.rb", "/usr/lib/ruby/3.1.0/*/*.rb"],
    "lua": ["/usr/share/lua/5.1/pl/*.lua"],
    "sql": ["/usr/share/postgresql/15/extension/*.sql", "/usr/share/postgresql/15/*.sql"],
    "go": ["/usr/share/go-1.19/src/*/*.go", "/usr/share/go-1.19/src/*/*/*.go"],
    "rust": ["/usr/share/cargo/registry/*/src/*.rs", "/usr/share/cargo/registry/*/src/*/*.rs"],
    "javascript": ["/usr/share/javascript/*/*.js", "/usr/share/javascript/*/*/*.js",
                   "/usr/share/doc/nodejs/**/*.js",
                   "/usr/share/nodejs/*/*.js", "/usr/share/nodejs/*/lib/*.js"],
    "cmake": ["/usr/share/cmake-*/Modules/*.cmake", "/usr/lib/x86_64-linux-gnu/cmake/*/*.cmake"],
    "make": ["/usr/share/**/Makefile*", "/usr/share/**/*.mk",
             "/usr/lib/python3.11/config-3.11-x86_64-linux-gnu/Makefile"],
    "yaml": ["/usr/share/**/*.yaml", "/usr/share/**/*.yml"],
}
SOURCE_COUNT = {"c": 14, "cpp": 14, "python": 14, "shell": 14, "perl": 8, "ruby": 8, "lua": 6,
                "sql": 6, "go": 10, "rust": 6, "javascript": 6, "cmake": 8, "make": 6, "yaml": 6}
COMMENT_START = {"c": rb"^\s*(/\*|//)", "cpp": rb"^\s*(/\*|//)", "go": rb"^\s*//",
                 "rust": rb"^\s*//", "javascript": rb"^\s*(/\*|//)", "lua": rb"^\s*--",
                 "sql": rb"^\s*--"}


def collect_sources(c):
    for lang, patterns in SOURCE_GLOBS.items():
        paths = set()
        for pattern in patterns:
            paths.update(glob.glob(pattern, recursive=True))
        if lang == "shell":
            paths = shell_scripts()
        good = []
        for path in sorted(paths):
            if os.path.islink(path) or not os.path.isfile(path) or "testdata" in path:
                continue
            data = read(path)
            if not 1500 <= len(data) <= 30000 or b"\0" in data:
                continue
            try:
                data.decode("utf-8")
            except UnicodeDecodeError:
                continue
            start = COMMENT_START.get(lang, rb"^\s*#")
            comment_lines = len(re.findall(start, data, re.M))
            if comment_lines >= 8 and (lang != "javascript" or b"\n" in data[:2000]):
                good.append(path)
        by_dir = {}
        for path in good:
            by_dir.setdefault(os.path.dirname(path), []).append(path)
        picks = []
        per_dir = max(1, -(-SOURCE_COUNT[lang] // max(1, len(by_dir))))
        for paths in by_dir.values():
            picks += spread(paths, per_dir)
        for path in spread(picks, SOURCE_COUNT[lang]):
            name = flat(re.sub(r"^/usr/(share/|lib/|include/)?", "", path))
            c.add(os.path.join("source", lang), name, read(path), path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else ROOT
    c = Collection(out)
    collect_markdown(c)
    collect_c_comments(c)
    collect_python_comments(c)
    collect_shell_comments(c)
    collect_commits(c)
    collect_mail(c)
    collect_sources(c)
    c.write_sources()
    counts = {}
    for name, _, _ in c.entries:
        kind = name.split("/")[0] if not name.startswith("source/") else "/".join(name.split("/")[:2])
        counts[kind] = counts.get(kind, 0) + 1
    for kind in sorted(counts):
        print("%-20s %4d" % (kind, counts[kind]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
