#include "analysis/source_comments.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kox {
namespace {

// The pieces of `text` as "first-end" line ranges (lines from 0), with
// the head, leader and closer lengths where they are not 0.
std::vector<std::string> pieces_of(const std::string& text, SourceLanguage language) {
  SourceScan scan;
  ErrorMessage message;
  EXPECT_TRUE(scan_source(text.data(), text.size(), language, scan, message));
  std::vector<std::string> result;
  for (const CommentPiece& p : scan.pieces) {
    std::string s = std::to_string(p.first_line) + "-" + std::to_string(p.end_line);
    if (p.head != 0) s += " head " + std::to_string(p.head);
    s += " leader " + std::to_string(p.leader);
    if (p.leader_pad != 0) s += "+" + std::to_string(p.leader_pad);
    if (p.closer != 0) s += " closer " + std::to_string(p.closer);
    if (p.border != 0) s += " border " + std::to_string(p.border);
    result.push_back(s);
  }
  return result;
}

using Pieces = std::vector<std::string>;
using enum SourceLanguage;

TEST(SourceComments, BlockCommentStyles) {
  // " * " leaders; the /* and */ lines stay.
  EXPECT_EQ(pieces_of("/*\n * a\n *\n * b\n */\n", kC), (Pieces{"1-4 leader 3"}));
  // Text after /** on the first line; the closer after text on the last.
  EXPECT_EQ(pieces_of("  /** a\n   * b */\n", kC), (Pieces{"0-2 head 6 leader 5 closer 3"}));
  // GNU style: the continuation indent is the leader.
  EXPECT_EQ(pieces_of("/* a\n   b.  */\n", kC), (Pieces{"0-2 head 3 leader 3 closer 4"}));
  // No leaders.
  EXPECT_EQ(pieces_of("/*\n    a\n      b\n*/\n", kC), (Pieces{"1-3 leader 4"}));
  // A box keeps its right border.
  EXPECT_EQ(pieces_of("/*****\n * a *\n * b *\n *****/\n", kC), (Pieces{"1-3 leader 3 border 1"}));
  // One line, leaders mixed, code before or after: left alone.
  EXPECT_EQ(pieces_of("/* a */\n/*\n * a\n   b\n */\nx; /* a\n b */\n/* a\n b */ x;\n", kC),
            Pieces{});
}

TEST(SourceComments, LineCommentRuns) {
  // One marker at one indentation makes a run; // and /// differ.
  EXPECT_EQ(pieces_of("// a\n//  b\n/// c\n  // d\nx; // e\n", kC),
            (Pieces{"0-2 leader 3", "2-3 leader 4", "3-4 leader 5"}));
  // A blank comment line stays inside a run, an empty line ends it.
  EXPECT_EQ(pieces_of("# a\n#\n# b\n\n# c\n", kHash), (Pieces{"0-3 leader 2", "4-5 leader 2"}));
  EXPECT_EQ(pieces_of("-- a\n--\nx -- b\n", kDash), (Pieces{"0-1 leader 3"}));
}

TEST(SourceComments, StringsHoldNoComments) {
  EXPECT_EQ(pieces_of("s = \"/* a\";\n// b\nc = '\"';\n// d\n", kC),
            (Pieces{"1-2 leader 3", "3-4 leader 3"}));
  // A raw string, a Go or JavaScript template string, a lifetime.
  EXPECT_EQ(pieces_of("r = R\"x(\n// a\n)x\";\n", kC), Pieces{});
  EXPECT_EQ(pieces_of("s = `\n// a\n`;\n", kC), Pieces{});
  EXPECT_EQ(pieces_of("fn f<'a>(x: &'a str) {}\n// a\n", kC), (Pieces{"1-2 leader 3"}));
  // Python: a string that is no docstring; shell quotes and here-documents.
  EXPECT_EQ(pieces_of("x = 1\ns = '''\n# a\n'''\n", kPython), Pieces{});
  EXPECT_EQ(pieces_of("echo 'a\n# b'\ncat <<-END\n# c\n\tEND\n# d\n", kHash),
            (Pieces{"5-6 leader 2"}));
  // Perl's POD and what follows __END__ are no comments either.
  EXPECT_EQ(pieces_of("=pod\n# a\n=cut\n# b\n__END__\n# c\n", kHash), (Pieces{"3-4 leader 2"}));
  EXPECT_EQ(pieces_of("s = '\n-- a\n';\n", kDash), Pieces{});
}

TEST(SourceComments, Docstrings) {
  // Module, class and function; the summary line and blank line stay.
  const std::string text =
      "\"\"\"Sum.\n\nMore.\n\"\"\"\n"
      "class A(\n    B):\n    '''One\n    two.'''\n"
      "    async def f(self) -> int:\n        r\"\"\"\n        Sum.\n\n        More.\"\"\"\n"
      "    x = 1\n    \"\"\"Not a\n    docstring.\"\"\"\n";
  EXPECT_EQ(pieces_of(text, kPython),
            (Pieces{"2-3 leader 0", "6-8 head 7 leader 4 closer 3", "12-13 leader 8 closer 3"}));
  // A bytes or f string is no docstring; nor is one with code after it.
  EXPECT_EQ(pieces_of("b\"\"\"a\nb\"\"\"\n", kPython), Pieces{});
  EXPECT_EQ(pieces_of("\"\"\"a\nb\"\"\".strip()\n", kPython), Pieces{});
}

TEST(SourceComments, KeptComments) {
  // A paragraph with a line of code stays; the next paragraph does not.
  EXPECT_EQ(pieces_of("// a\n// f(x);\n//\n// b\n", kC), (Pieces{"3-4 leader 3"}));
  // A rule stays and splits the run.
  EXPECT_EQ(pieces_of("# a\n# -----\n# b\n", kHash), (Pieces{"0-1 leader 2", "2-3 leader 2"}));
  // A license before the first code line; the same words after code are
  // prose.
  EXPECT_EQ(pieces_of("#!/bin/sh\n# Copyright 2020 A\n# b\nx\n# Copyright\n", kHash),
            (Pieces{"4-5 leader 2"}));
  // From "kox: off" to "kox: on", whole comments.
  EXPECT_EQ(pieces_of("// kox: off\nx;\n// a\n// kox: on\nx;\n// b\n", kC),
            (Pieces{"5-6 leader 3"}));
  // A Makefile's recipe lines; a tab-indented comment elsewhere.
  EXPECT_EQ(pieces_of("all:\n\t# a\n# b\n", kHash), (Pieces{"2-3 leader 2"}));
  EXPECT_EQ(pieces_of("if x; then\n\t# a\nfi\n", kHash), (Pieces{"1-2 leader 3"}));
}

TEST(SourceComments, ReadsAsCode) {
  const struct {
    const char* text;
    bool code;
  } cases[] = {
      {"free(r);", true},
      {"if (x) {", true},
      {"}", true},
      {"x = 1", true},
      {"n += 1", true},
      {"a.b[2] = c", true},
      {"print(x)", true},
      {"#include <stdio.h>", true},
      {"import os", true},
      {"from a import b", true},
      {"for x in y:", true},
      {"$ make install", true},
      {"-*- coding: utf-8 -*-", true},
      {"make \\", true},
      {".. _`a`: https://example.org", true},
      {"Frees r.", false},
      {"See {@link Foo}", false},
      {"a == b is true", false},
      {"Returns: a list", false},
      {"Call f(x) first", false},
      {"", false},
      {"word", false},
      {"a.b-c", false},
  };
  for (const auto& c : cases) {
    // Exactly the text's bytes, no terminator after them: a read past the
    // end shows under the address sanitizer.
    const std::string_view view = c.text;
    const std::vector<char> text(view.begin(), view.end());
    EXPECT_EQ(reads_as_code(text.data(), text.data() + text.size()), c.code) << c.text;
  }
}

}  // namespace
}  // namespace kox
