"""Finds the comments of a source file, line by line, for source_check.py.

scan(lang, text) gives one Line a line of text (bytes): `comment`, the
bytes of the line that belong to comments (or, in Python, a docstring),
and `whole`, whether the line holds a comment and no code (white space
aside). Languages, as named by the folders of tools/real-texts/source/:

  c cpp go rust javascript   /* */ and //; strings "" and '' (in Rust a
                             [']] starts a character only as ['x'] or
                             ['\\n'], not a lifetime), Go and JavaScript
                             [`] strings, C++ raw strings R"x( )x"
  python                     # comments and docstrings, from tokenize
  shell                      # at the start of a word, outside quotes and
                             here-documents; the #! line is code
  perl ruby cmake make yaml  # as the first character of a line (Make:
                             not in a recipe line); Perl's POD and Ruby's
                             here-documents are code, Ruby's =begin/=end
                             is a comment
  lua sql                    -- outside strings; Lua --[[ ]] and SQL /* */
                             blocks

Example: in C, [x = 1; /* a */] is a line with the comment [/* a */] that
is not whole, and the line [   more text.  */] that ends a block is whole.
"""

import ast
import io
import re
import tokenize

C_FAMILY = {"c", "cpp", "go", "rust", "javascript"}
HASH_LINE = {"perl", "ruby", "cmake", "make", "yaml"}
DASH = {"lua", "sql"}


class Line:
    def __init__(self, raw):
        self.raw = raw
        self.comment = b""
        self.code = b""

    @property
    def whole(self):
        return bool(self.comment.strip()) and not self.code.strip()

    def __repr__(self):
        return "Line(%r, comment=%r, whole=%r)" % (self.raw, self.comment, self.whole)


def split_lines(text):
    lines = text.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return [Line(raw) for raw in lines]


def scan(lang, text):
    if lang in C_FAMILY or lang in DASH:
        return scan_stream(lang, text)
    if lang == "python":
        return scan_python(text)
    if lang == "shell":
        return scan_shell(text)
    return scan_hash_lines(lang, text)


def scan_stream(lang, text):
    """C family, Lua and SQL: a scan byte by byte that marks each byte as
    code or comment."""
    marks = bytearray(len(text))  # 1 where a byte belongs to a comment
    i, n = 0, len(text)
    line_comment = b"--" if lang in DASH else b"//"
    while i < n:
        c = text[i:i + 1]
        if text.startswith(line_comment, i):
            if lang == "lua":
                m = re.match(rb"--\[(=*)\[", text[i:])
                if m:
                    end = text.find(b"]" + m.group(1) + b"]", i + m.end())
                    end = n if end < 0 else end + len(m.group(1)) + 2
                    marks[i:end] = b"\1" * (end - i)
                    i = end
                    continue
            end = text.find(b"\n", i)
            end = n if end < 0 else end
            marks[i:end] = b"\1" * (end - i)
            i = end
        elif text.startswith(b"/*", i) and lang != "lua":
            end = text.find(b"*/", i + 2)
            end = n if end < 0 else end + 2
            marks[i:end] = b"\1" * (end - i)
            i = end
        elif lang == "cpp" and re.match(rb'R"([^ ()\\]{0,16})\(', text[i:i + 20]) and (
                i == 0 or not re.match(rb"\w", text[i - 1:i])):
            delim = re.match(rb'R"([^ ()\\]{0,16})\(', text[i:i + 20]).group(1)
            end = text.find(b")" + delim + b'"', i)
            i = n if end < 0 else end + len(delim) + 2
        elif lang == "lua" and re.match(rb"\[(=*)\[", text[i:i + 20]):
            m = re.match(rb"\[(=*)\[", text[i:i + 20])
            end = text.find(b"]" + m.group(1) + b"]", i + m.end())
            i = n if end < 0 else end + len(m.group(1)) + 2
        elif c == b'"' or (c == b"`" and lang in ("go", "javascript")) or (
                c == b"'" and (lang != "rust" or re.match(rb"'(\\.[^']*|[^\\'])'", text[i:i + 12]))):
            i = skip_string(text, i, escapes=not (c == b"`" and lang == "go"),
                            sql=lang == "sql")
        else:
            i += 1
    lines = split_lines(text)
    pos = 0
    for line in lines:
        end = pos + len(line.raw)
        line.comment = bytes(b for b, m in zip(line.raw, marks[pos:end]) if m)
        line.code = bytes(b for b, m in zip(line.raw, marks[pos:end]) if not m)
        pos = end + 1
    return lines


def skip_string(text, i, escapes=True, sql=False):
    """Index after the string that starts at i; a string that a newline
    ends unclosed (a stray quote) ends there, but for [`] strings."""
    quote = text[i:i + 1]
    j = i + 1
    while j < len(text):
        c = text[j:j + 1]
        if escapes and not sql and c == b"\\":
            j += 2
            continue
        if c == quote:
            return j + 1
        if c == b"\n" and quote != b"`" and not sql:
            return j
        j += 1
    return j


def python_docstring_lines(text):
    """Line numbers (1 on) of the docstrings of the module, classes and functions."""
    result = set()
    for node in ast.walk(ast.parse(text)):
        if isinstance(node, (ast.Module, ast.ClassDef, ast.FunctionDef, ast.AsyncFunctionDef)):
            body = node.body
            if (body and isinstance(body[0], ast.Expr) and isinstance(body[0].value, ast.Constant)
                    and isinstance(body[0].value.value, str)):
                result.update(range(body[0].lineno, body[0].end_lineno + 1))
    return result


def scan_python(text):
    lines = split_lines(text)
    for line in lines:
        line.code = line.raw
    for tok in tokenize.tokenize(io.BytesIO(text).readline):
        if tok.type == tokenize.COMMENT:
            line = lines[tok.start[0] - 1]
            cut = len(line.raw.decode("utf-8", "surrogateescape")[:tok.start[1]].encode(
                "utf-8", "surrogateescape"))
            line.comment = line.raw[cut:]
            line.code = line.raw[:cut]
    for number in python_docstring_lines(text.decode("utf-8", "surrogateescape")):
        lines[number - 1].comment = lines[number - 1].raw
        lines[number - 1].code = b""
    return lines


HEREDOC = re.compile(rb"<<(-|~)?[ \t]*(['\"]?)([A-Za-z_][A-Za-z0-9_]*)\2")
# Perl and Ruby: a bare word follows [<<] at once ([<<EOF], [<<~EOS]); a
# quoted one may have spaces before it. [@list << item] is no here-document.
PERL_RUBY_HEREDOC = re.compile(
    rb"<<(-|~)?(?:([A-Za-z_][A-Za-z0-9_]*)|[ \t]*(['\"])([A-Za-z_][A-Za-z0-9_]*)\3)")


def scan_shell(text):
    """# at the start of a word outside quotes; here-documents skipped."""
    lines = split_lines(text)
    quote = None
    heredoc = None
    for number, line in enumerate(lines):
        raw = line.raw
        line.code = raw
        if heredoc is not None:
            if (raw.lstrip(b"\t") if heredoc[0] else raw) == heredoc[1]:
                heredoc = None
            continue
        if number == 0 and raw.startswith(b"#!"):
            continue
        i = 0
        while i < len(raw):
            c = raw[i:i + 1]
            if quote:
                if c == b"\\" and quote == b'"':
                    i += 2
                    continue
                if c == quote:
                    quote = None
            elif c == b"\\":
                i += 2
                continue
            elif c in (b"'", b'"'):
                quote = c
            elif c == b"#" and (i == 0 or raw[i - 1:i] in b" \t;&|()"):
                line.comment = raw[i:]
                line.code = raw[:i]
                break
            i += 1
        if quote is None:
            m = HEREDOC.search(line.code)
            if m:
                heredoc = (m.group(1) == b"-", m.group(3))
    return lines


def scan_hash_lines(lang, text):
    lines = split_lines(text)
    skip = None
    for line in lines:
        raw = line.raw
        line.code = raw
        if skip is not None:
            if lang == "ruby" and skip == b"=end":
                line.comment, line.code = raw, b""
            if raw.strip() == skip or (skip == b"=cut" and raw.startswith(b"=cut")):
                skip = None
            continue
        if lang == "perl" and re.match(rb"=[a-zA-Z]", raw):
            skip = b"=cut"
            continue
        if lang == "ruby" and raw.startswith(b"=begin"):
            skip = b"=end"
            line.comment, line.code = raw, b""
            continue
        # The code before a comment that follows it: [x << y; # a << b].
        code = re.split(rb"[ \t]#", raw, maxsplit=1)[0]
        m = PERL_RUBY_HEREDOC.search(code) if lang in ("perl", "ruby") else None
        if m and not raw.lstrip().startswith(b"#"):
            skip = m.group(2) or m.group(4)
            continue
        stripped = raw.lstrip(b" \t")
        if stripped.startswith(b"#") and not (lang == "make" and raw.startswith(b"\t")):
            line.comment = stripped
            line.code = raw[:len(raw) - len(stripped)]
    return lines
