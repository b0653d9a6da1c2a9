/*
 * Tests mark_structure, which refines the line records that split_paragraphs has filled with
 * verbatim, bodiless, paragraph-start and hard-break flags and with prefix and item-prefix
 * lengths. classify runs a text as the input loop would: it cuts the text into sections at empty
 * lines, measures each section with split_paragraphs, marks it with mark_structure and calls
 * structure_blank_line on every empty line, keeping one StructureState throughout. Each record is
 * then turned into a short code, and check_all compares a case's codes with the expected list.
 * Other tests read prefix_len and item_prefix_len directly, and a randomized test checks the flag
 * invariants and that byte and UTF-8 modes agree.
 */
#include "analysis/structure.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/paragraphs.h"
#include "testing/toolkit.h"

namespace kox {
namespace {

using testing::parse_set;

// The body characters of the recommended settings.
constexpr const char* kBody = "_A_a_0.,)]?";

// Per-case knobs; a case that sets none runs with repeat 0, [>] as a quote character and the byte
// mode.
struct Setup {
  // Given only to split_paragraphs, never to mark_structure; the cases that expect rule lines
  // marked B under a title or banner set it to 3.
  long repeat = 0;
  bool quote_gt = true;  // [>] is a quote character
  // Given to both option sets, so the measuring and the marking use the same mode.
  bool utf8 = false;
};

// Classifies some text as the input loop would: the lines between empty
// ones form sections, each measured by split_paragraphs and then marked,
// with one state for the whole text. Each line is given as
//   ""   a blank line         B  bodiless
//   V    verbatim             I<n>  a list item with item_prefix_len n
//   P    starts a paragraph   .  continues one
// followed by H when it carries a hard break. A line breaking the rules
// shows it: [VP] would be a verbatim line that starts a paragraph.
struct Classified {
  // One entry per input line, blank lines included as empty strings, so its length equals the
  // text's and it compares with a case's want directly; infos skips the blanks, so for {"a", "",
  // "b"} codes has three entries and infos two.
  std::vector<std::string> codes;
  std::vector<LineInfo> infos;  // the records of the non-blank lines, in order
};

// The default Setup lets most cases pass only text and expected codes.
Classified classify(const std::vector<std::string>& text, const Setup& setup = {}) {
  const CharSetPtr body = parse_set(kBody);
  // With quote_gt false the quote set is empty, so a line like [>>> f()] is read as a doctest
  // rather than as mail quoted three deep; the Code cases show both readings of the same lines.
  const CharSetPtr quote = parse_set(setup.quote_gt ? ">" : "");
  const SplitOptions split{.body_chars = *body, .repeat = setup.repeat, .utf8 = setup.utf8};
  const StructureOptions options{.body_chars = *body, .quote_chars = *quote, .utf8 = setup.utf8};
  // Shared by every section, so a fence, comment or raw HTML block opened before a blank line
  // still holds after it: ["```sh", "make all", "", "make install", "```"] codes as V, V, blank,
  // V, V.
  StructureState state;
  Classified result;
  std::size_t k = 0;
  while (k < text.size()) {
    // An empty line ends the current section; the state hears of it before the next section is
    // marked, and it gets an empty code but no record.
    if (text[k].empty()) {
      structure_blank_line(state);
      result.codes.emplace_back();
      ++k;
      continue;
    }
    // Gathers the longest run of non-empty lines; k is left on the next empty line or at the end.
    std::vector<std::string> section;
    while (k < text.size() && !text[k].empty()) section.push_back(text[k++]);
    testing::TextLines lines(section);
    // Records start zeroed; split_paragraphs fills them and mark_structure then changes the same
    // records, so the two calls must come in this order.
    std::vector<LineInfo> infos(lines.size(), LineInfo{});
    split_paragraphs(lines.begin(), lines.end(), split, infos.data());
    // Reads the split's flags and prefixes and the state left by earlier sections, and updates
    // both.
    mark_structure(lines.begin(), lines.end(), infos.data(), options, state);
    for (const LineInfo& info : infos) {
      std::string code;
      // Letters are appended in a fixed order, B then V, then the item or paragraph part, then H,
      // so one expected string names each combination.
      if (info.flags & LINE_BODILESS) code += 'B';
      if (info.flags & LINE_VERBATIM) code += 'V';
      // The item test comes before the paragraph test, so an item shows I<n> and never P; the
      // trailing '?' marks an item that does not start a paragraph, which
      // RandomSectionsKeepTheInvariants forbids.
      if (info.item_prefix_len > 0) {
        code += 'I' + std::to_string(info.item_prefix_len);
        if (!(info.flags & LINE_STARTS_PARAGRAPH)) code += '?';
      } else if (info.flags & LINE_STARTS_PARAGRAPH) {
        code += 'P';
      }
      // A line with none of these marks continues its paragraph; a line with a hard break and
      // nothing else would show as ".H".
      if (code.empty()) code = ".";
      if (info.flags & LINE_HARD_BREAK) code += 'H';
      result.codes.push_back(code);
      result.infos.push_back(info);
    }
  }
  return result;
}

// The name is printed when a case fails; setup defaults as Setup's members do.
struct Case {
  const char* name;
  std::vector<std::string> text;
  std::vector<std::string> want;
  Setup setup = {};
};

// The template takes the array by reference so N is deduced from the case list.
template <std::size_t N>
void check_all(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    // Compares the whole code vector, so a wrong mark on any line or a wrong number of lines fails
    // with the case's name.
    EXPECT_EQ(classify(c.text, c.setup).codes, c.want) << c.name;
  }
}

TEST(Structure, ListItems) {
  const Case cases[] = {
      {"bullets, a lazy line and ordinals",
       {"Install it:", "", "- Build the program", "- Copy the binary", "  It needs nothing else.",
        "", "1. First step", "2. Second."},
       {"P", "", "I2", "I2", ".", "", "I3", "I3"}},
      {"every kind of marker",
       {"a) first", "(iv) fourth", "(1) one", "b. second", "\u2022 bullet", "12) twelve"},
       {"I3", "I5", "I4", "I3", "I4", "I4"}},
      {"no marker without its space, upper-case letters and abbreviations are text",
       {"-x and more", "A. B. Cole wrote", "e.g. this one", "1.5 million people", "(c)2024 x"},
       {"P", ".", ".", ".", "."}},
      {"nesting comes from the indentation",
       {"- a", "  - b", "    more b", "- c"},
       {"I2", "I4", ".", "I2"}},
      {"stars: a bullet at the margin, nested under an item", {"* a", "  * b"}, {"I2", "I4"}},
      {"items whose lines share more than the marker: each is an item",
       {"* \\[`a`] - x", "* \\[`b`] - y"},
       {"I2", "I2"}},
      {"the spaces after a marker or task box line up no table",
       {"* [ ]  See a", "* [x]  Get b", "1.  One c", "2.  Two d"},
       {"I2", "I2", "I4", "I4"}},
      {"an item whose text is a fence opens it",
       {"* a", "* ```", "  code  x", "  ```", "* b"},
       {"I2", "V", "V", "V", "I2"}},
      {"or share words after it", {"* \\[ ] Add the a.", "* \\[ ] Add the b."}, {"I2", "I2"}},
      {"a star that only spaces precede leads a comment",
       {" * text one", " * text two"},
       {"P", "."}},
      {"a changelog's entries are bullets, indented two",
       {"pkg (1.0-1) unstable; urgency=medium", "", "  * New upstream release.",
        "  * Fix the build", "    on arm64.", "", " -- A B <a@b.c>  Mon, 01 Jan 2024"},
       {"P", "", "I4", "I4", ".", "", "P"}},
      {"after a line that no star leads, the text is no piece of a comment",
       {"Title", "", " * one", " * two"},
       {"P", "", "I3", "I3"}},
      {"after prose, stars in an odd column are bullets",
       {"API docs for:", " * [GLib](x)", " * [GIO](y)"},
       {"P", "I3", "I3"}},
      {"inside a comment a star in any column leads",
       {"/*", "  * text here", "  */", "  * item"},
       {"V", "P", "V", "I4"}},
      {"markers that the lines share as their prefix", {"- one", "- two"}, {"I2", "I2"}},
      {"a quoted list", {"> - a", "> - b"}, {"I4", "I4"}},
      {"a list inside a comment",
       {"/**", " * The steps are:", " * - one", " * - two", " */"},
       {"V", "P", "I5", "I5", "V"}},
      // Entries must stand deeper than the item's text, not its marker.
      {"an item ending in a colon goes on under its text",
       {"- The codes:", "  9 (TAB), 10 (LF).", "- More:", "    a: the a"},
       {"I2", ".", "I2", "I7"}},
  };
  check_all(cases);
}

TEST(Structure, ListItemsGetTheLeaderBeforeTheMarkerAsPrefix) {
  // [- one], [- two] share the prefix [- ]; an item's prefix is what
  // comes before its marker, so that its later lines hang under the text.
  const Classified shared = classify({"- one", "- two"});
  // Zero because the marker itself is the shared part; nothing stands before it.
  EXPECT_EQ(shared.infos[0].prefix_len, 0);
  EXPECT_EQ(shared.infos[1].prefix_len, 0);
  const Classified quoted = classify({"> - a", "> - b"});
  // Only [>] is prefix; the item's text begins after [> - ], which the quoted-list case in
  // ListItems codes as I4.
  EXPECT_EQ(quoted.infos[0].prefix_len, 1);
  // Under [/**] the lines measure no prefix; [ * - one] keeps [ *].
  const Classified comment = classify({"/**", " * - one", " */"});
  // [ *] is two bytes; item_prefix_len below reaches past [ * - ] to the text.
  EXPECT_EQ(comment.infos[1].prefix_len, 2);
  EXPECT_EQ(comment.infos[1].item_prefix_len, 5);
  // A lone comment line takes its star and space as its prefix.
  const Classified lone = classify({"/**", " * Opens the file.", " */"});
  // Three bytes, [ * ], including the space after the star.
  EXPECT_EQ(lone.infos[1].prefix_len, 3);
  EXPECT_EQ(lone.infos[1].item_prefix_len, 0);
}

// Several cases here set quote_gt false so that [>>>] lines and their output count as a doctest;
// with [>] as a quote character the same lines are quoted prose.
TEST(Structure, Code) {
  const Case cases[] = {
      {"a fence holds blank lines and ends at its closing fence",
       {"Text here.", "", "```sh", "make all", "", "make install", "```", "After."},
       {"P", "", "V", "V", "", "V", "V", "P"}},
      {"a closing fence that is a rule line still closes",
       {"```", "code", "", "more code", "```", "After."},
       {"B", "V", "", "V", "B", "P"},
       {.repeat = 3}},
      {"a fence left open swallows the rest",
       {"```", "code", "", "more text", "- not an item"},
       {"V", "V", "", "V", "V"}},
      {"backticks in the info string open no fence", {"``` a`b", "text"}, {"P", "."}},
      {"the closing fence is as long or longer",
       {"~~~~", "x", "~~~", "y", "~~~~~", "z"},
       {"V", "V", "V", "V", "V", "P"}},
      {"indented code after [::] and a vacant comment line",
       {"# For example::", "#", "#     with ExitStack() as stack:",
        "#         files = [f for f in names]", "#", "# All opened files will be closed."},
       {"P", "B", "V", "V", "B", "P"}},
      {"indented code after a blank line, until the prose comes back",
       {"Some prose line", "", "    code line", "    more code", "back to prose"},
       {"P", "", "V", "V", "P"}},
      {"a thematic break or an empty item ends the list: code is measured from its column",
       {"-   One item", "-", "", "    code line", "", "-   Two", "***", "", "    code line"},
       {"I4", "B", "", "V", "", "I4", "V", "", "V"}},
      {"no code inside a paragraph", {"Some prose line", "    indented but joined"}, {"P", "."}},
      {"no code before any prose", {"    indented first", "    second"}, {"P", "."}},
      {"a docstring: entries, prose under Returns, a doctest",
       {"    \"\"\"Add two numbers.", "", "    Args:", "        a: The first number, which",
        "            may be long.", "        b: The second.", "",
        "    Returns:", "        The sum of both.", "", "    >>> add(1, 2)", "    3", "    \"\"\""},
       {"P", "", "V", "I11", ".", "I11", "", "V", "P", "", "V", "V", "V"}},
      {"code after Example:", {"Example:", "", "    run(x)", "Done."}, {"V", "", "V", "P"}},
      {"after a label for code, any depth is code; two words may end in output",
       {"// Example:", "//    int x = 1;", "// IR output:", "//  %0 = call", "// Done here."},
       {"V", "V", "V", "V", "P"}},
      {"code is as deep as the spaces before a leader it has",
       {"Run it:", "", "    $ make", "    $ make install", "", "Done."},
       {"P", "", "V", "V", "", "P"}},
      {"a line of one repeated byte inside code or a doctest stays in it",
       {"Usage:", "", "    lock = Lock()", "    ...", "    f()", "", ">>> f()", "1", ">>>"},
       {"V", "", "V", "V", "V", "", "V", "V", "V"},
       {.repeat = 3, .quote_gt = false}},
      {"commented-out code glued to its mark, where other lines set text off",
       {"# Not yet:", "#x = f(y)", "# more words", "", "#a b", "#c d"},
       {"P", "V", "P", "", "P", "."}},
      {"after [::] code is indented any amount deeper",
       {"Example::", "", "   x = 1", "   y = 2", "Done."},
       {"P", "", "V", "V", "P"}},
      {"the code directive of reStructuredText",
       {".. code-block:: python", "", "   x = 1", "   y = 2"},
       {"V", "", "V", "V"}},
      {"other directives hold prose",
       {".. note::", "   Some text here.", ".. versionadded:: 3.2", "   More."},
       {"V", "P", "V", "P"}},
      {"a doctest ends at a blank line",
       {">>> f()", "1", "", "Text."},
       {"V", "V", "", "P"},
       {.quote_gt = false}},
      {"mail quoted three deep is no doctest",
       {">>> quoted three deep", ">>> and more of it"},
       {"P", "."}},
      {"the same lines, [>] no quote character",
       {">>> quoted three deep", ">>> and more of it"},
       {"V", "V"},
       {.quote_gt = false}},
      {"a quoted docstring is a doctest", {"> >>> f()", "> 3"}, {"V", "V"}},
  };
  check_all(cases);
}

// Gaps of two spaces make a table only where they fall in the same column: in "Name  Value" the
// gap starts at byte 4, in "Longer name  Value" at byte 11, so those lines stay prose.
TEST(Structure, Tables) {
  const Case cases[] = {
      {"a pipe table", {"| a | b |", "|---|:-:|", "| 1 | 2 |", "after"}, {"V", "V", "V", "P"}},
      {"a pipe table whose borders the lines share",
       {"| a | b |", "|---|:-:|", "| 1 | 2 |"},
       {"V", "V", "V"}},
      {"without outer bars", {"a | b", "--- | ---", "1 | 2"}, {"V", "V", "V"}},
      {"an empty first cell after prose is no indented code",
       {"Some prose.", "", "|       | npm   |", "| ----- | ----- |", "| **G** | `x y` |"},
       {"P", "", "V", "V", "V"}},
      {"a delimiter row of one column is no rule",
       {"| Name |", "| ---- |", "| Ann  |"},
       {"V", "V", "V"},
       {.repeat = 3}},
      {"no delimiter line: not a table", {"| a | b |", "| 1 | 2 |"}, {"P", "."}},
      {"column-aligned options",
       {"  -h, --help     show help", "  -v, --verbose  be loud"},
       {"V", "V"}},
      {"gaps in different columns", {"Name  Value", "Longer name  Value"}, {"P", "."}},
      {"two spaces between sentences make no gap",
       {"One two.  Three", "Fou five.  Six"},
       {"P", "."}},
      {"nor do the spaces before a box's right border",
       {"/*******************", " * and this text   *", " * in a box.       *",
        " *******************/"},
       {"V", "P", ".", "V"}},
      {"whatever words end the lines, where the first line has no border",
       {"A box begins", "with this text   *", "in a box         *"},
       {"P", ".", "."}},
      {"and in the UTF-8 mode",
       {"A box begins", "with this text   *", "in a box         *"},
       {"P", ".", "."},
       {.utf8 = true}},
      {"a last column of marks is no border when another gap comes first",
       {"| a    | b    |", "| cc   | dd   |"},
       {"V", "V"}},
  };
  check_all(cases);
}

// With repeat 3 a line of one repeated byte above a title comes back bodiless (B), while the
// underline right under a title still passes through as V with it.
TEST(Structure, HeadingsAndMarkup) {
  const Case cases[] = {
      {"an ATX heading", {"# Title", "Some text under it."}, {"V", "P"}},
      {"comment lines sharing [# ] are no headings", {"Intro", "# a", "# b"}, {"P", ".", "."}},
      {"a setext heading", {"Title", "=====", "Text."}, {"V", "V", "P"}},
      // Under r the underline is a rule line, which still passes through
      // with its title rather than being drawn out.
      {"a setext underline that is a rule line",
       {"Title", "=====", "Text."},
       {"V", "V", "P"},
       {.repeat = 3}},
      {"a rule line over a title is drawn",
       {"=====", "Title", "=====", "Text."},
       {"B", "V", "V", "P"},
       {.repeat = 3}},
      {"tildes as wide as a title underline it", {"Title", "~~~~~", "Text."}, {"V", "V", "P"}},
      {"the same as a rule line", {"Title", "~~~~~", "Text."}, {"V", "V", "P"}, {.repeat = 3}},
      {"shorter tildes open a fence",
       {"Run this:", "~~~", "code", "~~~", "Done."},
       {"P", "V", "V", "V", "P"}},
      {"link references, HTML, a thematic break",
       {"[id]: http://example.com", "* * *", "[a] b", "<3 you", "",
        "<https://example.com> is a link", "", "</p>", "<br/>"},
       {"V", "V", "P", ".", "", "P", "", "V", "V"}},
      {"link references without a space, and with the URL on the next line",
       {"[a]:http://x", "[`b()`]:", "  https://example.com/b", "[c]: http://z"},
       {"V", "V", "V", "V"}},
      {"a drawing passes through; prose with marks in it does not",
       {"Some prose.", "", "  __  __    ___", " /\\ \\/\\ \\ /' _ `\\",
        " \\ \\____/\\ \\__/.\\_\\ \\____\\", "", "(see the [docs](http://x.y/z)) for",
        "more: -h, --help   show help", "`'.'` and `'..'`.", "`[\\-!\"#$%&'()*+,./:;<=>?@]`."},
       {"P", "", "V", "V", "V", "", "P", ".", ".", "."}},
      {"an HTML block runs to the end of its section, a comment to its end",
       {"<div align=\"center\">", "  <img src=\"a.png\">", "text in it", "", "<!--", "Hidden", "",
        "still hidden -->", "Shown."},
       {"V", "V", "V", "", "V", "V", "", "V", "P"}},
      {"a raw HTML block runs past blank lines to its closing tag",
       {"<pre>", "Copyright (c) A", "", "All rights", "reserved.", "</pre>", "", "Shown", "text."},
       {"V", "V", "", "V", "V", "V", "", "P", "."}},
      {"an HTML comment that ends on its line ends its block there",
       {"<!-- run -->", "```rb", "a", "", "  b", "  c", "```", "d"},
       {"V", "V", "V", "", "V", "V", "V", "P"}},
      {"HTML comments whose marks the lines share, as a prefix and a suffix would be",
       {"Prose.", "", "<!-- START toc: keep this -->", "<!-- DON'T EDIT THIS -->"},
       {"P", "", "V", "V"}},
      {"a tag that only starts like one is a block of its section",
       {"<prefix>", "a", "", "b", "c"},
       {"V", "V", "", "P", "."}},
      {"within a comment's leader HTML opens no block",
       {" * <p>", " * Some text of the", " * paragraph."},
       {"V", "P", "."}},
      {"inline HTML and link references do not interrupt a paragraph; a block element's tag does",
       {"Some text about", "<b>bold</b> words and", "[a]: b", "</details>", "<DIV class=x>"},
       {"P", ".", ".", "V", "V"}},
      {"an alert's marker stands alone in its quote",
       {"> [!NOTE]", "> Ordering of values", "> [!note] is text"},
       {"V", "P", "."}},
      {"and a raw block's opening tag",
       {"Some text about", "<pre>", "a  b", "</pre>", "After."},
       {"P", "V", "V", "V", "P"}},
      {"so does an HTML comment",
       {"[![MIT License][badge]][license]", "<!-- prettier-ignore-end -->"},
       {"P", "V"}},
      {"seven [#] or no space: no heading", {"####### x", "#include <a>"}, {"P", "."}},
      {"a banner passes through; a run at one end only or of two makes none",
       {"//===- Config.h - LTO ---*- C++ -*-===//", "//", "// Part of it.", "", "--- a/file.c",
        "== x =="},
       {"V", "B", "P", "", "P", "."},
       {.repeat = 3}},
      {"a thematic break outside any leader is kept; under a leader it is a rule",
       {"Text.", "", "----", "More text.", "", "# ----", "# Text"},
       {"P", "", "V", "P", "", "B", "P"},
       {.repeat = 3}},
  };
  check_all(cases);
}

TEST(Structure, HardBreaks) {
  const Case cases[] = {
      {"two spaces and a backslash",
       {"first line  ", "second line\\", "third line", "fourth"},
       {"PH", "P", "P", "."}},
      {"spaces that end a section break nothing", {"one  ", "two  "}, {"PH", "P"}},
      {"an escaped backslash and one space do not break",
       {"one two\\\\", "three ", "four"},
       {"P", ".", "."}},
  };
  check_all(cases);
}

// A trailer line needs a blank line before it or another trailer beside it; the same
// [Reviewed-by:] line glued under prose continues the paragraph.
TEST(Structure, TrailersAndHeaders) {
  const Case cases[] = {
      {"commit trailers",
       {"Fix the frobnicator.", "", "Signed-off-by: Ran Benita <ran@example.com>",
        "Signed-off-by: James Cloos <cloos@example.com>"},
       {"P", "", "V", "V"}},
      {"one trailer with a hyphen after a blank line",
       {"Text here.", "", "Reviewed-by: A B"},
       {"P", "", "V"}},
      {"one such line after text is text", {"Text here.", "Reviewed-by: A B"}, {"P", "."}},
      {"one line without a hyphen is prose", {"Some prose.", "Note: this"}, {"P", "."}},
      {"a mail's header block with a folded line",
       {"From: A <a@x.org>", "Subject: a long", "  folded subject", "Hi there,", "", "Body."},
       {"V", "V", "V", "P", "", "P"}},
      {"a commit's subject alone heads the text", {"net: fix it", "", "Body."}, {"V", "", "P"}},
      {"a field and prose under it open no header block",
       {"Note: this is", "prose under it."},
       {"P", "."}},
      {"a [Word:] line after a field heads a field list",
       {"Notes.", "", "FUNCTION:    New", "DESCRIPTION:", "  Makes one."},
       {"P", "", "P", "V", "P"}},
      {"a mail header", {"From: A <a@example.com>", "Subject: Hello there"}, {"V", "V"}},
      {"code after a header block of one line",
       {"Usage: run it", "", "    make x", "    make y"},
       {"V", "", "V", "V"}},
      {"entries under [Args:] are no trailers",
       {"Args:", "  a: one", "  b: two"},
       {"V", "I5", "I5"}},
  };
  check_all(cases);
}

// A line alone in its section has no other line to share a prefix with:
// a comment's leader is known by its marks, and a space must follow.
TEST(Structure, LoneCommentLeader) {
  // Each case is one line, so classify gives it a section of its own and the leader rule alone
  // sets its prefix.
  const struct {
    const char* line;
    // The prefix runs over the marks and every space after them: [//!] plus two spaces is 5, and
    // two spaces, [--] and three spaces make 7; it is 0 where no space follows, where only a space
    // follows, or where the marks are not a comment leader, as with [- a remark] or [/ a].
    std::int32_t prefix_len;
  } cases[] = {{"// a remark", 3}, {"//!  a remark", 5}, {"  --   a", 7},    {":: a", 3},
               {";; a", 3},        {"% a", 2},           {"//a remark", 0},  {"/ a", 0},
               {"- a remark", 0},  {"a // b", 0},        {"-- Setup --", 0}, {"----- a", 0},
               {"-- ", 0}};
  for (const auto& c : cases) {
    // .at(0) throws rather than reading past the end should no record come back.
    const Classified result = classify({c.line});
    EXPECT_EQ(result.infos.at(0).prefix_len, c.prefix_len) << c.line;
  }
  // Where another line shares the section, the measured prefix holds.
  EXPECT_EQ(classify({"// a remark", "more of it"}).infos.at(0).prefix_len, 0);
}

// Lines opening with a Doxygen or Javadoc tag each start a paragraph, so [@param] and [@return]
// lines are not joined into the text before them.
TEST(Structure, DocTags) {
  const Case cases[] = {
      {"Doxygen tags that share [ * \\]",
       {" * \\param native_display The native display handle",
        " * \\return Either a platform type enum"},
       {"P", "P"}},
      {"a field starts a paragraph, a role that starts a line is text",
       {":param x: The x, which", ":func:`f` takes.", ":py:meth:`g` too."},
       {"P", ".", "."}},
      {"a Javadoc block",
       {"/**", " * Opens the file.", " *", " * @param path The path.", " * @return A handle.",
        " */"},
       {"V", "P", "V", "P", "P", "V"}},
      {"a paragraph may end in a [Word:] line",
       {"Do it as", "follows:", "  x: y"},
       {"P", ".", "I5"}},
      {"a definition list under a line ending in a colon",
       {"    Attributes control wrapping:", "      width (default: 70)",
        "        the maximum width of", "        wrapped lines", "      tabsize (default: 8)",
        "        how wide a tab is"},
       {"P", "V", "P", ".", "V", "P"}},
      {"entries under a line ending in a colon hang four in from the name",
       {"Options are:", "  size: the size,", "    in bytes", "  name: the name"},
       {"P", "I6", ".", "I6"}},
      {"a label back at the depth of the one before, after the prose under it",
       {"Request:", "        None.", "Reply:", "        None."},
       {"V", "P", "V", "P"}},
      {"an entry whose text is on the lines under it: the entries go on after it",
       {"Args:", "    justify (str, optional):", "        Justify method, a,",
        "        one. Defaults.", "    overflow (str, optional):", "        Overflow c."},
       {"V", "P", "P", ".", "P", "P"}},
      {"or under the text where the second line stands there",
       {"Options are:", "  size: the size,", "        in bytes", "  name: the name"},
       {"P", "I8", ".", "I6"}},
      {"the sections of a NumPy docstring",
       {"Parameters", "----------", "x : int", "    The x value,", "    used twice.", "y : float",
        "    The y."},
       {"V", "V", "V", "P", ".", "V", "P"}},
      {"Sphinx fields", {":param x: the x", ":returns: y"}, {"P", "P"}},
      {"a sigil without a word, one-letter commands",
       {"@ not a tag", "\\c name and", "\\n"},
       {"P", ".", "."}},
  };
  check_all(cases);
}

// A comment mark with nothing after it passes through as V, while the same mark before words leads
// prose.
TEST(Structure, LinesWithoutText) {
  const Case cases[] = {
      {"comment marks alone", {"/**", " */", "#", "--", "-- a comment"}, {"V", "V", "V", "V", "P"}},
      // In the byte mode too, so that a line of Cyrillic words passes
      // through or not whatever ASCII the last run broke onto it.
      {"letters beyond ASCII are text, box drawing is none",
       {"\u65e5\u672c", "\u0432\u0435\u043b\u0438\u043a\u0443", "", "\u2500\u2500\u2500"},
       {"P", ".", "", "V"}},
      {"the same under UTF-8",
       {"\u65e5\u672c", "\u0432\u0435\u043b\u0438\u043a\u0443", "", "\u2500\u2500\u2500"},
       {"P", ".", "", "V"},
       {.utf8 = true}},
      {"punctuation beyond ASCII is text, bullets are none",
       {"Quotes and dashes:", "\u2018 \u2019 \u201c \u201d \u2013 \u2014 \u2026 \u20ac", "",
        "\u2022 \u2022 \u2022"},
       {"P", ".", "", "V"}},
  };
  check_all(cases);
}

// Whatever the lines, the marks keep their invariants: a verbatim line is
// never bodiless nor starts a paragraph, an item starts one and its text
// lies within the line, and the invisible and superfluous marks stay. On
// ASCII text the byte and UTF-8 modes mark alike.
TEST(Structure, RandomSectionsKeepTheInvariants) {
  // The bullet character is the only piece beyond ASCII, and it must stay last: the ascii check
  // below compares indices with the array's size.
  const char* const pieces[] = {"- ",     "* ",
                                " * ",    "> ",
                                ">>> ",   "```",
                                "~~~",    "|",
                                "---",    "# ",
                                "  ",     "    ",
                                "a",      "Word",
                                ":",      "\\",
                                "@xy",    "1. ",
                                "(i) ",   "=",
                                "[a]: ",  "<p>",
                                "/*",     "*/",
                                "x.  y",  "Signed-off-by: ",
                                "\u2022 "};
  // A fixed seed makes every round, and so any failure, repeat from run to run.
  std::mt19937 random(17);
  const CharSetPtr body = parse_set(kBody);
  const CharSetPtr quote = parse_set(">");
  for (int round = 0; round < 3000; ++round) {
    // One to six lines, each of one to five pieces.
    std::vector<std::string> text(1 + random() % 6);
    bool ascii = true;
    for (std::string& line : text) {
      const int count = 1 + static_cast<int>(random() % 5);
      for (int i = 0; i < count; ++i) {
        const std::size_t piece = random() % std::size(pieces);
        // Stays true only while the last piece is never drawn; only then must the two modes mark
        // alike.
        ascii = ascii && piece + 1 != std::size(pieces);
        line += pieces[piece];
      }
    }
    // The draws for the text, repeat and kept marks come in this order from one generator, so
    // reordering them changes every later round.
    const long repeat = static_cast<long>(random() % 4);
    std::vector<unsigned char> kept;
    for (std::size_t k = 0; k < text.size(); ++k) {
      // Each line gets one of the two marks at random; they stand for marks that neither call may
      // add or drop.
      kept.push_back(random() % 2 ? LINE_INVISIBLE : LINE_SUPERFLUOUS);
    }
    SCOPED_TRACE(::testing::PrintToString(text));
    // Indexed by the utf8 flag: marked[0] holds the byte mode's records, marked[1] the UTF-8
    // mode's.
    std::vector<LineInfo> marked[2];
    for (const bool utf8 : {false, true}) {
      // The same lines are rebuilt for each mode so the second run sees no leftover from the
      // first.
      testing::TextLines lines(text);
      std::vector<LineInfo>& infos = marked[utf8];
      infos.assign(lines.size(), LineInfo{});
      split_paragraphs(lines.begin(), lines.end(),
                       {.body_chars = *body, .repeat = repeat, .utf8 = utf8}, infos.data());
      // ORed in after split_paragraphs and before mark_structure, so the check below tests that
      // mark_structure keeps them.
      for (std::size_t k = 0; k < infos.size(); ++k) infos[k].flags |= kept[k];
      StructureState state;
      mark_structure(lines.begin(), lines.end(), infos.data(),
                     {.body_chars = *body, .quote_chars = *quote, .utf8 = utf8}, state);
      for (std::size_t k = 0; k < infos.size(); ++k) {
        const LineInfo& info = infos[k];
        // Checks the exact bit: the drawn mark stays set and the other one is not added.
        EXPECT_EQ(info.flags & (LINE_INVISIBLE | LINE_SUPERFLUOUS), kept[k]);
        if (info.flags & LINE_VERBATIM) {
          EXPECT_FALSE(info.flags & (LINE_BODILESS | LINE_STARTS_PARAGRAPH));
        }
        if (info.flags & LINE_BODILESS) {
          EXPECT_FALSE(info.flags & LINE_STARTS_PARAGRAPH);
        }
        // An item starts a paragraph, its leader ends before its marker, and its text starts
        // inside the line, so an item has at least one byte of text.
        if (info.item_prefix_len > 0) {
          EXPECT_TRUE(info.flags & LINE_STARTS_PARAGRAPH);
          EXPECT_LT(info.prefix_len, info.item_prefix_len);
          EXPECT_LT(info.item_prefix_len, lines.begin()[k].length);
        }
        EXPECT_GE(info.prefix_len, 0);
        EXPECT_LE(info.prefix_len, lines.begin()[k].length);
      }
    }
    // Compared only on all-ASCII text, where the two modes read the same characters.
    if (ascii) {
      for (std::size_t k = 0; k < text.size(); ++k) {
        EXPECT_EQ(marked[0][k].flags, marked[1][k].flags) << k;
        EXPECT_EQ(marked[0][k].prefix_len, marked[1][k].prefix_len) << k;
        EXPECT_EQ(marked[0][k].item_prefix_len, marked[1][k].item_prefix_len) << k;
      }
    }
  }
}

}  // namespace
}  // namespace kox
