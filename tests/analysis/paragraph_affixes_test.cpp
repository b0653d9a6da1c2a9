/*
 * Tests choose_affixes, which picks the prefix and suffix lengths for a paragraph's first line and
 * for its later lines. Each case builds a LineInfo for the first line as the section splitter
 * would record it, passes it with the paragraph's lines and an AffixOptions, and compares the four
 * or five chosen lengths. One test runs split_paragraphs on a small section to get real records
 * first, then calls choose_affixes with them.
 */
#include "analysis/paragraph_affixes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/paragraphs.h"
#include "testing/toolkit.h"

namespace kox {
namespace {

using testing::parse_set;
using Lines = testing::TextLines;

// The four chosen lengths gathered in one value, so one EXPECT_EQ compares them all and a failure
// names the case.
struct Chosen {
  long first_prefix, first_suffix, prefix, suffix;
  bool operator==(const Chosen&) const = default;
};

// gtest looks this up to print a Chosen in failure messages; without it a mismatch would show raw
// bytes.
void PrintTo(const Chosen& c, std::ostream* os) {
  *os << "{" << c.first_prefix << ", " << c.first_suffix << ", " << c.prefix << ", " << c.suffix
      << "}";
}

// A prefix or suffix of -1 leaves that length for choose_affixes to measure; any other value is
// passed on as given.
Chosen choose(const Lines& lines, const LineInfo& first, const char* body_chars, long hang,
              bool quote, long prefix = -1, long suffix = -1) {
  CharSetPtr body = parse_set(body_chars);
  // Quote characters are fixed at [> ], so the quote cases take [>] and the space after it.
  CharSetPtr quote_chars = parse_set("> ");
  AffixOptions options{.body_chars = *body,
                       .quote_chars = *quote_chars,
                       .hang = hang,
                       .quote = quote,
                       .prefix = prefix,
                       .suffix = suffix};
  ParagraphAffixes got = choose_affixes(lines.begin(), lines.end(), first, options);
  // Only the four lengths are kept; fields such as prefix_columns and item are checked in the
  // list-item test instead.
  return {got.first_prefix_len, got.first_suffix_len, got.prefix, got.suffix};
}

struct AffixCase {
  const char* name;
  std::vector<std::string> lines;
  // The first line's affix lengths as the splitter recorded them. The box cases expect them back
  // as first_prefix and first_suffix even when a prefix or suffix is given.
  std::int32_t record_prefix, record_suffix;
  long hang;
  bool quote;
  long prefix, suffix;  // as given, -1 for unset
  Chosen want;
};

TEST(ChooseAffixes, ScansOrTakesTheFirstLine) {
  const std::vector<std::string> item = {"1. The first item text", "   continues here",
                                         "   and here"};
  const std::vector<std::string> boxed = {"> one two |", "> three   |", "> four    |"};
  // With hang 1 the first line is left out of the measure. In [hang 1 skips the first], the two
  // continuation lines share three spaces before the letters, so prefix is 3. With only one
  // continuation line the expected prefix is 0.
  const AffixCase cases[] = {
      {"quoted", {"> one two", "> three", "> four five"}, 2, 0, 0, false, -1, -1, {2, 0, 2, 0}},
      {"hang 0 scans all", item, 0, 0, 0, false, -1, -1, {0, 0, 0, 0}},
      {"hang 1 skips the first", item, 0, 0, 1, false, -1, -1, {0, 0, 3, 0}},
      {"two lines, hang 1: no scan", {item[0], item[1]}, 0, 0, 1, false, -1, -1, {0, 0, 0, 0}},
      {"quote extends a lone line", {"> > quoted text"}, 1, 0, 0, true, -1, -1, {4, 0, 4, 0}},
      {"quote off", {"> > quoted text"}, 1, 0, 0, false, -1, -1, {1, 0, 1, 0}},
      {"quote up to the line's end", {"> >"}, 0, 0, 0, true, -1, -1, {3, 0, 3, 0}},
      {"quote leaves longer paragraphs", {"> > a", "> > b"}, 0, 0, 0, true, -1, -1, {0, 0, 4, 0}},
      {"box, unset", boxed, 2, 2, 0, false, -1, -1, {2, 2, 2, 2}},
      {"box, prefix given", boxed, 2, 2, 0, false, 4, -1, {2, 2, 4, 2}},
      {"box, suffix given", boxed, 2, 2, 0, false, -1, 0, {2, 2, 2, 0}},
      {"box, both given", boxed, 2, 2, 0, false, 0, 0, {2, 2, 0, 0}},
  };
  for (const AffixCase& c : cases) {
    Lines lines(c.lines);
    // The flags mark the line as a paragraph's start; item_prefix_len 0 keeps the list-item rule
    // out of these cases.
    LineInfo first{.prefix_len = c.record_prefix,
                   .suffix_len = c.record_suffix,
                   .item_prefix_len = 0,
                   .flags = LINE_STARTS_PARAGRAPH,
                   .repeat_char = 0};
    EXPECT_EQ(choose(lines, first, "_A_a", c.hang, c.quote, c.prefix, c.suffix), c.want) << c.name;
  }
}

// Whole sections under the default settings (no body characters, repeat
// 0): the first paragraph's affixes may outgrow its first line, and the
// driver then stops with its "shorter than" error. Both stay as they are.
TEST(ChooseAffixes, MayChooseMoreThanTheFirstLineHolds) {
  CharSetPtr no_body_chars = parse_set("");
  {
    // Under quote the lone line [| > > |] takes every quote character:
    // 6 + 2 = 8 against a line of 7.
    Lines section({"| > > |", "|     |", "| abc |"});
    // Sized to the section, because split_paragraphs writes one record per line.
    std::vector<LineInfo> infos(3, LineInfo{});
    split_paragraphs(section.begin(), section.end(), {.body_chars = *no_body_chars}, infos.data());
    ASSERT_EQ(infos[0].flags, LINE_STARTS_PARAGRAPH);
    ASSERT_EQ(infos[1].flags, LINE_BODILESS);
    // The second line is bodiless, so the first paragraph is the first line alone, and only that
    // line is handed to choose_affixes.
    Lines paragraph({section.text()[0]});
    // With hang 0 and quote on, the expected lengths are 6 and 2 for both the first line and the
    // later lines.
    EXPECT_EQ(choose(paragraph, infos[0], "", 0, true), (Chosen{6, 2, 6, 2}));
  }
  {
    // hang 1 measures the two indented lines only: prefix 4, longer
    // than the first line [a].
    Lines section({"a", "    xxxx yyyy", "    zzzz wwww"});
    std::vector<LineInfo> infos(3, LineInfo{});
    split_paragraphs(section.begin(), section.end(), {.body_chars = *no_body_chars}, infos.data());
    ASSERT_EQ(infos[0].flags, LINE_STARTS_PARAGRAPH);
    ASSERT_EQ(infos[1].flags, 0);
    ASSERT_EQ(infos[2].flags, 0);
    EXPECT_EQ(choose(section, infos[0], "", 1, false), (Chosen{0, 0, 4, 0}));
  }
}

// The first line of a list item gives the prefix up to the item's text and
// its leader as the later lines' share, unless a prefix is given.
TEST(ChooseAffixes, ListItemsTakeThePrefixUpToTheirText) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::int32_t record_prefix, item_prefix;
    bool utf8;
    long given_prefix;
    // Wanted:
    long first_prefix, prefix, prefix_columns;
    bool item;
  };
  // Record and item lengths are given in bytes. In the UTF-8 cases the expected prefixes are
  // counts of characters: [│ ] is 4 bytes but gives first_prefix 2, and [│ • ] is 8 bytes but
  // gives prefix 4.
  const Case cases[] = {
      {"bullet", {"- Build the program", "  with cmake"}, 0, 2, false, -1, 0, 2, 2, true},
      {"no item: measured",
       {"- Build the program", "  with cmake"},
       0,
       0,
       false,
       -1,
       0,
       0,
       0,
       false},
      {"given prefix wins",
       {"- Build the program", "  with cmake"},
       0,
       2,
       false,
       1,
       0,
       1,
       1,
       false},
      {"behind a leader",
       {" * 1. First step that", " *    runs long"},
       3,
       6,
       false,
       -1,
       3,
       6,
       6,
       true},
      // "│" and "•" are 3 bytes, one column each.
      {"characters", {"\u2502 \u2022 a", "\u2502   b"}, 4, 8, true, -1, 2, 4, 4, true},
      // A later line's share [漢字] is 4 columns, and 2 spaces follow it.
      {"wider share", {"> - a", "\u6f22\u5b57 b"}, 2, 4, true, -1, 2, 4, 6, true},
  };
  CharSetPtr letters = parse_set("_A_a");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines(c.lines);
    const LineInfo first{.prefix_len = c.record_prefix,
                         .suffix_len = 0,
                         .item_prefix_len = c.item_prefix,
                         .flags = LINE_STARTS_PARAGRAPH,
                         .repeat_char = 0};
    // Structure is on and no quote characters are given, so only the item prefix and the record
    // shape the result.
    const ParagraphAffixes got = choose_affixes(lines.begin(), lines.end(), first,
                                                {.body_chars = *letters,
                                                 .quote_chars = {},
                                                 .prefix = c.given_prefix,
                                                 .utf8 = c.utf8,
                                                 .structure = true});
    EXPECT_EQ(got.first_prefix_len, c.first_prefix);
    EXPECT_EQ(got.prefix, c.prefix);
    EXPECT_EQ(got.prefix_columns, c.prefix_columns);
    // Every case records suffix 0 and has no border, so no suffix is expected.
    EXPECT_EQ(got.suffix, 0);
    EXPECT_EQ(got.item, c.item);
  }
}

}  // namespace
}  // namespace kox
