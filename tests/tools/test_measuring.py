#!/usr/bin/python3
"""Tests of the measuring tools' own logic: words, display columns, the
structure lines found in a text, cmark's HTML made comparable, and the
comments found in source files of each language."""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from comments import scan  # noqa: E402
from realtext import columns, words  # noqa: E402
from source_check import comment_words  # noqa: E402
from structure_check import cmark_html, lost_structure, normal_html, structure  # noqa: E402


class Words(unittest.TestCase):
    def test_words_hold_a_letter_or_digit_and_lose_leading_quote_marks(self):
        text = b"> > >Subject: don't  --  * 42 |\n#  x86_64 <a@b.org> ---\r\n"
        self.assertEqual(words(text), [b"Subject:", b"don't", b"42", b"x86_64", b"<a@b.org>"])

    def test_comment_words_lose_leaders_and_closing_marks(self):
        lines = scan("c", b"/** Opens\n * the file.*/\n//!Reads it\n")
        self.assertEqual(comment_words(lines), [b"Opens", b"the", b"file.", b"Reads", b"it"])

    def test_columns_count_tab_stops_and_wide_characters(self):
        self.assertEqual(columns(b"ab\tc"), 9)
        self.assertEqual(columns("x\u4e2dy\u0301".encode()), 4)
        self.assertEqual(columns(b"\xffa"), 2)


MARKDOWN = b"""# Title

Some text that
runs on.

- first item
- second item

```sh
make  all
```

| a | b |
|---|---|
| 1 | 2 |

[id]: https://example.com
"""


class Structure(unittest.TestCase):
    def found(self, text, kind):
        return {k: [item for _, item, _ in v] for k, v in structure(text, kind).items() if v}

    def test_markdown_structure_lines(self):
        self.assertEqual(self.found(MARKDOWN, "markdown"), {
            "heading": [b"# Title"],
            "list": [(b"-", b"first"), (b"-", b"second")],
            "fence": [b"```sh", b"make  all", b"```"],
            "table": [b"| a | b |", b"|---|---|", b"| 1 | 2 |"],
            "linkref": [b"[id]: https://example.com"],
        })

    def test_kept_structure_is_not_lost_but_a_joined_list_and_a_drawn_fence_are(self):
        reflowed = MARKDOWN.replace(b"Some text that\nruns on.", b"Some text that runs on.")
        self.assertEqual(lost_structure(MARKDOWN, reflowed, "markdown"), {})
        broken = reflowed.replace(b"- first item\n- second", b"- first item - second").replace(
            b"```\n\n|", b"``````````\n\n|")
        self.assertEqual(lost_structure(MARKDOWN, broken, "markdown"),
                         {"list": [7], "fence": [11]})

    def test_comment_block_tags_code_doctest_and_delimiters(self):
        text = (b"/**\n * Adds.\n *\n *     int x = add(1, 2);\n *\n"
                b" * \\param a first\n * \\return the sum\n */\n")
        self.assertEqual(self.found(text, "comments"), {
            "fence": [b"/**", b"*/"],
            "code": [b" *     int x = add(1, 2);"],
            "tag": [(b"\\param", b"a"), (b"\\return", b"the")],
        })
        doc = b'    """Add.\n\n    Args:\n        a (int): first\n\n    >>> add(1, 2)\n    3\n    """\n'
        self.assertEqual(self.found(doc, "comments"), {
            "fence": [b'"""'],
            "tag": [(b"Args:",), (b"a", b"(int):")],
            "doctest": [b"    >>> add(1, 2)", b"    3"],
        })

    def test_trailers_and_mail_headers(self):
        commit = b"Fix it\n\nSigned-off-by: A <a@b>\nReviewed-by: B <b@c>\n"
        self.assertEqual(self.found(commit, "commits"),
                         {"trailer": [b"Signed-off-by: A <a@b>", b"Reviewed-by: B <b@c>"]})
        mail = b"From: a@b\nSubject: hi\n  there\n\nBody: text\nmore\n"
        self.assertEqual(self.found(mail, "mail"),
                         {"trailer": [b"From: a@b", b"Subject: hi", b"  there"]})


@unittest.skipUnless(shutil.which("cmark"), "cmark (Debian package cmark) is not installed")
class Html(unittest.TestCase):
    def test_white_space_is_one_space_outside_pre_only(self):
        self.assertEqual(normal_html("<p>a\n  b</p>\n<pre><code>x  y\n</code></pre>\n"),
                         "<p>a b</p> <pre><code>x  y\n</code></pre>")

    def test_reflowing_a_paragraph_keeps_the_html_and_joining_a_list_does_not(self):
        self.assertEqual(cmark_html(b"one two\nthree\n"), cmark_html(b"one\ntwo three\n"))
        self.assertNotEqual(cmark_html(b"- a\n- b\n"), cmark_html(b"- a - b\n"))
        self.assertNotEqual(cmark_html(b"    code  x\n"), cmark_html(b"    code x\n"))


class Comments(unittest.TestCase):
    def comments(self, lang, text):
        return [(line.comment, line.whole) for line in scan(lang, text)]

    def test_c_family(self):
        text = b'x = "/* no */"; /* a */\n/* b\n   c */ int y;\n// d\nchar q = \'"\'; // e\n'
        self.assertEqual(self.comments("c", text), [
            (b"/* a */", False), (b"/* b", True), (b"   c */", False), (b"// d", True),
            (b"// e", False)])
        self.assertEqual(self.comments("cpp", b'auto s = R"x(/* not */)x";\n'), [(b"", False)])
        self.assertEqual(self.comments("rust", b"fn f<'a>(x: &'a str) {} // c\n"),
                         [(b"// c", False)])
        self.assertEqual(self.comments("go", b"s := `// not\n` // c\n"),
                         [(b"", False), (b"// c", False)])

    def test_dash_family(self):
        self.assertEqual(self.comments("sql", b"SELECT '--''x'; -- c\n/* d */\n"),
                         [(b"-- c", False), (b"/* d */", True)])
        self.assertEqual(self.comments("lua", b"--[[ a\nb ]] x = '--'\n"),
                         [(b"--[[ a", True), (b"b ]]", False)])

    def test_python_comments_and_docstrings(self):
        text = b'def f():\n    """Doc\n    more."""\n    s = "# no"  # c\n    # d\n'
        self.assertEqual(self.comments("python", text), [
            (b"", False), (b'    """Doc', True), (b'    more."""', True), (b"# c", False),
            (b"# d", True)])

    def test_shell(self):
        text = (b"#!/bin/sh\necho $# '# no' \"#no\" x#y # c\ncat <<-EOF\n# data\n\tEOF\n"
                b"  # d\n")
        self.assertEqual(self.comments("shell", text), [
            (b"", False), (b"# c", False), (b"", False), (b"", False), (b"", False),
            (b"# d", True)])

    def test_hash_line_languages(self):
        self.assertEqual(self.comments("perl", b"=pod\n# no\n=cut\n# c\n"),
                         [(b"", False), (b"", False), (b"", False), (b"# c", True)])
        self.assertEqual(self.comments("ruby", b"=begin\ntext\n=end\nx = <<~E\n  # no\nE\n"),
                         [(b"=begin", True), (b"text", True), (b"=end", True), (b"", False),
                          (b"", False), (b"", False)])
        # A shift is no here-document, nor is [<<] inside a comment.
        self.assertEqual(self.comments("ruby", b"a << b\nx # y << z\n# c\n"),
                         [(b"", False), (b"", False), (b"# c", True)])
        self.assertEqual(self.comments("perl", b"print << \"E\";\n# no\nE\n"),
                         [(b"", False), (b"", False), (b"", False)])
        self.assertEqual(self.comments("make", b"# c\nall:\n\t# shell\n"),
                         [(b"# c", True), (b"", False), (b"", False)])


if __name__ == "__main__":
    unittest.main()
