// mark_structure() settles plain prose lines without asking every rule,
// reuses views made ahead and searches lines that lie one after another in
// memory as one text; mark_structure_plain() asks every rule of every
// line. On any text the two mark alike and leave the same state.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "analysis/paragraphs.h"
#include "analysis/structure.h"
#include "testing/toolkit.h"

namespace kox {
namespace {

using testing::parse_set;

// Lines stored as a section stores them: one after another, each with its
// terminating zero, in one block.
class AdjacentLines {
 public:
  explicit AdjacentLines(const std::vector<std::string>& text) {
    for (const std::string& line : text) storage_ += line + '\0';
    std::size_t at = 0;
    for (const std::string& line : text) {
      lines_.push_back(TextLine{storage_.data() + at, static_cast<std::int32_t>(line.size())});
      at += line.size() + 1;
    }
  }
  const TextLine* begin() const { return lines_.data(); }
  const TextLine* end() const { return lines_.data() + lines_.size(); }

 private:
  std::string storage_;
  std::vector<TextLine> lines_;
};

void expect_same_state(const StructureState& a, const StructureState& b) {
  EXPECT_EQ(a.fence_char, b.fence_char);
  EXPECT_EQ(a.fence_length, b.fence_length);
  EXPECT_EQ(a.code_may_start, b.code_may_start);
  EXPECT_EQ(a.literal, b.literal);
  EXPECT_EQ(a.prose_indent, b.prose_indent);
  EXPECT_EQ(a.item_column, b.item_column);
  EXPECT_EQ(a.in_comment, b.in_comment);
  EXPECT_EQ(a.star_may_lead, b.star_may_lead);
  EXPECT_EQ(a.star_text, b.star_text);
  EXPECT_EQ(a.text_start, b.text_start);
  EXPECT_EQ(a.html_comment, b.html_comment);
}

// Texts of a few sections made of pieces that the rules look for (markers,
// fences, tables, headings and their underlines, trailers, headers and
// entries, comments, gaps of two spaces, banners, mail headers, field
// lists, labels before code, thematic breaks, HTML blocks and comments,
// text glued to a comment mark, entries with deeper lines under them,
// letters beyond ASCII, box drawing, right borders after a gap, lines
// ending in a backslash, link labels alone, alerts, drawings, raw HTML
// blocks, comment leaders of lone lines) among plain words, at random indentations
// and with shared leaders, so that prose lines stand next to every kind of
// structure line.
TEST(StructureShortcuts, MarkAsEveryRuleAskedOfEveryLine) {
  const char* const pieces[] = {"word ",
                                "Text ",
                                "and ",
                                "42 ",
                                "- ",
                                "* ",
                                "+ ",
                                "1. ",
                                "a) ",
                                "(i) ",
                                "\u2022 ",
                                "> ",
                                ">>> ",
                                "... ",
                                "```",
                                "~~~",
                                "| ",
                                "|---|",
                                "--- ",
                                "=== ",
                                "~~~~~",
                                "# ",
                                "## ",
                                "[a]: x ",
                                "<div> ",
                                ".. ",
                                "::",
                                ":",
                                "Args:",
                                "x: y ",
                                "  ",
                                "    ",
                                "/* ",
                                " */",
                                "*/",
                                "@param ",
                                "\\",
                                "Signed-off-by: A ",
                                "Note:",
                                "\"quoted\" ",
                                "(see) ",
                                "$ ",
                                "e.g. ",
                                "#",
                                "Example:",
                                "x.  Y ",
                                "a  b  c",
                                "=== Title === ",
                                "*** ",
                                "-*- C++ -*-===",
                                "From ",
                                "Subject: Hi ",
                                "Name:   ",
                                "Usage:",
                                "IR output:",
                                "See also:",
                                "___",
                                "***",
                                "<!-- ",
                                "-->",
                                "[b]:",
                                "[!NOTE]",
                                "\\_/\\  __/ ",
                                "<pre> ",
                                "// ",
                                "-- ",
                                "<p>",
                                "x = f(y) ",
                                "name (int): ",
                                "tail",
                                "  a: the first ",
                                "      more ",
                                "мир ",
                                "<pre>",
                                "</pre> ",
                                "</details> ",
                                "[ ]  ",
                                "///",
                                "// ",
                                "\\[",
                                "`--a` ",
                                "{x}",
                                "Été ",
                                "─── ",
                                "   *",
                                "   |",
                                "C:\\",
                                "net: fix it",
                                "  9 (TAB), 10 (LF)",
                                "a|b ",
                                "x*/y ",
                                "Plain words of prose ",
                                "that go on "};
  const char* const leaders[] = {"", "", "", "# ", " * ", "> ", "  ", "// ", "#", "//"};
  std::mt19937 random(23);
  const CharSetPtr body = parse_set("_A_a_0.,)]?");
  const CharSetPtr quote = parse_set(">");
  for (int round = 0; round < 20000; ++round) {
    const bool utf8 = random() % 4 == 0;
    const StructureOptions options{.body_chars = *body, .quote_chars = *quote, .utf8 = utf8};
    const long repeat = static_cast<long>(random() % 3);
    StructureState fast;
    StructureState plain;
    const int sections = 1 + static_cast<int>(random() % 3);
    for (int s = 0; s < sections; ++s) {
      const char* leader = leaders[random() % std::size(leaders)];
      std::vector<std::string> text(1 + random() % 7);
      for (std::string& line : text) {
        line = leader + std::string(random() % 3 == 0 ? random() % 9 : 0, ' ');
        const int count = 1 + static_cast<int>(random() % 5);
        for (int i = 0; i < count; ++i) line += pieces[random() % std::size(pieces)];
        if (random() % 6 == 0) line += "  ";
      }
      SCOPED_TRACE(::testing::PrintToString(text));
      // Lines one after another in memory half of the time, apart else.
      testing::TextLines apart(text);
      AdjacentLines adjacent(text);
      const bool together = random() % 2 == 0;
      const LineSpan lines{together ? adjacent.begin() : apart.begin(),
                           together ? adjacent.end() : apart.end()};
      std::vector<LineInfo> measured(text.size(), LineInfo{});
      split_paragraphs(lines.first, lines.end,
                       {.body_chars = *body, .repeat = repeat, .utf8 = utf8}, measured.data());
      std::vector<LineInfo> by_fast = measured;
      std::vector<LineInfo> by_plain = measured;
      mark_structure(lines.first, lines.end, by_fast.data(), options, fast);
      mark_structure_plain(lines.first, lines.end, by_plain.data(), options, plain);
      for (std::size_t k = 0; k < text.size(); ++k) {
        EXPECT_EQ(by_fast[k].flags, by_plain[k].flags) << k;
        EXPECT_EQ(by_fast[k].prefix_len, by_plain[k].prefix_len) << k;
        EXPECT_EQ(by_fast[k].item_prefix_len, by_plain[k].item_prefix_len) << k;
      }
      expect_same_state(fast, plain);
      if (random() % 2 == 0) {
        structure_blank_line(fast);
        structure_blank_line(plain);
      }
    }
    if (::testing::Test::HasFailure()) break;
  }
}

// Lines that lie one after another are searched as one text for a
// comment's close and for a table's [|]: a hit on a later line of the
// block must count there, not be passed over. Line 2 closes the comment
// that line 0 opened; line 1 of the table is its header, which passes
// through with the delimiter and the row.
TEST(StructureShortcuts, HitsOnLaterLinesOfABlockCount) {
  const CharSetPtr body = parse_set("_A_a_0");
  const CharSetPtr quote = parse_set(">");
  const StructureOptions options{.body_chars = *body, .quote_chars = *quote};
  struct Case {
    std::vector<std::string> text;
    std::vector<bool> verbatim;
    bool in_comment;
  };
  const Case cases[] = {
      {{"/* Opening words", "and more words", "then it ends */", "Plain words after."},
       {false, false, false, false},
       false},
      {{"Some words here", "Name | Value", "|---|---|", "one | two"},
       {false, true, true, true},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    AdjacentLines lines(c.text);
    std::vector<LineInfo> info(c.text.size(), LineInfo{});
    split_paragraphs(lines.begin(), lines.end(), {.body_chars = *body}, info.data());
    StructureState state;
    mark_structure(lines.begin(), lines.end(), info.data(), options, state);
    for (std::size_t k = 0; k < c.text.size(); ++k) {
      EXPECT_EQ((info[k].flags & LINE_VERBATIM) != 0, c.verbatim[k]) << k;
    }
    EXPECT_EQ(state.in_comment, c.in_comment);
  }
}

}  // namespace
}  // namespace kox
