#include "analysis/affix_measure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/toolkit.h"

namespace kox {
namespace {

using testing::parse_set;
using testing::TextLines;

struct MeasureCase {
  std::vector<std::string> lines;
  const char* body_chars;  // "_A_a": the letters
  bool body;
  long outer_prefix, outer_suffix;
  long prefix, suffix;
};

void check(const MeasureCase& c, bool utf8, bool structure = false) {
  TextLines lines(c.lines);
  CharSetPtr body_chars = parse_set(c.body_chars);
  AffixLengths got = measure_affixes(
      lines.begin(), lines.end(), {c.outer_prefix, c.outer_suffix},
      {.body_chars = *body_chars, .body = c.body, .utf8 = utf8, .structure = structure});
  std::string shown;
  for (const std::string& line : c.lines) shown += "[" + line + "] ";
  shown += "body " + std::to_string(c.body) + " utf8 " + std::to_string(utf8) + " structure " +
           std::to_string(structure);
  EXPECT_EQ(got.prefix, c.prefix) << shown;
  EXPECT_EQ(got.suffix, c.suffix) << shown;
}

// On ASCII text a character is a byte, so both modes give the same
// lengths.
void check(const MeasureCase& c) {
  check(c, false);
  check(c, true);
}

TEST(AffixMeasure, WorkedExamples) {
  const MeasureCase cases[] = {
      {{"> foo", "> bar", "> baz"}, "", false, 0, 0, 2, 0},
      {{"> bar", "> baz"}, "", false, 0, 0, 4, 0},
      {{"> bar", "> baz"}, "_A_a", false, 0, 0, 2, 0},
      {{"# foo: bar", "# foo: baz"}, "_A_a", false, 0, 0, 2, 0},
      {{"# foo: bar", "# foo: baz"}, "_A_a", true, 0, 0, 7, 0},
      {{"alpha |xy|", "beta |xy|"}, "_A_a", false, 0, 0, 0, 1},
      {{"alpha |xy|", "beta |xy|"}, "_A_a", true, 0, 0, 0, 5},
      {{"text here |", "more text |"}, "_A_a", false, 0, 0, 0, 2},
      {{"text here |", "more text |"}, "_A_a", true, 0, 0, 0, 2},
      {{"word  ", "other  "}, "_A_a", false, 0, 0, 0, 1},
      {{"word  ", "other  "}, "_A_a", true, 0, 0, 0, 1},
      {{"> a |", "> a |"}, "", false, 0, 0, 5, 0},
  };
  for (const MeasureCase& c : cases) check(c);
}

TEST(AffixMeasure, EdgeCases) {
  const MeasureCase cases[] = {
      // A line ending inside the shared start ends the prefix there.
      {{"> > a", "> >", "> > b"}, "", false, 0, 0, 3, 0},
      // With `body` on, a shared start of spaces and body characters keeps
      // only the spaces before its first body character.
      {{"  ab c1", "  ab c2"}, "_A_a", true, 0, 0, 2, 0},
      {{"ab c1", "ab c2"}, "_A_a", true, 0, 0, 0, 0},
      {{"   1", "   2"}, "_A_a", true, 0, 0, 3, 0},
      // ... and a shared ending of that kind adds at most one space.
      {{"xa b ", "ya b "}, "_A_a", true, 0, 0, 0, 1},
      // Identical lines, the prefix reaching into the outer suffix.
      {{"> a |", "> a |"}, "_A_a", true, 2, 2, 5, 2},
      // A shared ending of spaces only is one space; with other bytes in
      // it, all its trailing spaces stay.
      {{"ab   ", "cd  "}, "_A_a", false, 0, 0, 0, 1},
      {{"ab   ", "cd  "}, "_A_a", true, 0, 0, 0, 1},
      {{"foo |  ", "bar |  "}, "_A_a", false, 0, 0, 0, 4},
      // Nothing shared beyond the outer lengths: both results equal them.
      {{"> ab|", "> cd|"}, "_A_a", false, 2, 1, 2, 1},
      {{"> ab|", "> cd|"}, "_A_a", true, 2, 1, 2, 1},
      // The search starts inside the outer lengths, past body characters
      // that would have stopped it at the line's ends.
      {{"ab: x", "ab: y"}, "_A_a", false, 2, 0, 4, 0},
      {{"x |ab", "y |ab"}, "_A_a", false, 0, 2, 0, 4},
      // Two spaces in front of the suffix shrink to one counting up to the
      // line's end, not up to the outer suffix: [ab  |] and [cd  |] keep
      // the outer suffix [ |] (measured up to it, the suffix would be 3).
      {{"ab  |", "cd  |"}, "_A_a", false, 0, 2, 0, 2},
      {{"> x: ab |", "> x: cd |"}, "_A_a", true, 1, 0, 5, 2},
  };
  for (const MeasureCase& c : cases) check(c);
}

// In the UTF-8 mode the affixes are compared and cut on whole characters;
// the byte mode compares bytes. ("é" is C3 A9, "è" C3 A8, "©" C2 A9, and
// "e" CC 81 is "e" with a combining acute accent.)
TEST(AffixMeasure, WholeCharactersInTheUtf8Mode) {
  struct Case {
    MeasureCase bytes;
    long prefix, suffix;  // in the UTF-8 mode
  };
  const Case cases[] = {
      // "é" and "è" share their first byte, but no character.
      {{{"\xC3\xA9"
         "a",
         "\xC3\xA8"
         "a"},
        "",
        false,
        0,
        0,
        1,
        1},
       0,
       1},
      // "é" and "©" share their last byte.
      {{{"x\xC3\xA9", "y\xC2\xA9"}, "", false, 0, 0, 0, 1}, 0, 0},
      // "e" with its accent is another character than "e".
      {{{"xe\xCC\x81 one", "xe two"}, "", false, 0, 0, 2, 0}, 1, 0},
      {{{"xe\xCC\x81 one", "xe\xCC\x81 two"}, "", false, 0, 0, 5, 0}, 5, 0},
      // A suffix never begins with two spaces, however long the
      // characters before them.
      {{{"aaa\xC3\xA9  |", "cccc  |"}, "", false, 0, 0, 0, 2}, 0, 2},
      {{{"a\xC3\xA9  \xE2\x94\x82", "b\xC3\xA8  \xE2\x94\x82"}, "", false, 0, 0, 0, 4}, 0, 4},
      // "é" is a letter, and so a body character, only in the UTF-8 mode.
      {{{"# \xC3\xA9"
         "1",
         "# \xC3\xA9"
         "2"},
        "_A_a",
        true,
        0,
        0,
        4,
        0},
       2,
       0},
      {{{"1\xC3\xA9 |", "2\xC3\xA9 |"}, "_A_a", true, 0, 0, 0, 4}, 0, 2},
  };
  for (const Case& c : cases) {
    check(c.bytes, false);
    MeasureCase chars = c.bytes;
    chars.prefix = c.prefix;
    chars.suffix = c.suffix;
    check(chars, true);
  }
}

// Under structure a doc tag ends the prefix, and a shared ending is a
// suffix only as a border: each case gives the lengths without the rule,
// then with it.
TEST(AffixMeasure, DocTagsAndBordersUnderStructure) {
  struct Case {
    MeasureCase without;
    long prefix, suffix;  // under structure
  };
  const Case cases[] = {
      // [\], [@] or [:] before a letter begins the body, whatever the
      // body characters.
      {{{" * \\param a", " * \\return b"}, "_A_a", false, 0, 0, 4, 0}, 3, 0},
      {{{" * \\param a", " * \\return b"}, "_A_a", true, 0, 0, 4, 0}, 3, 0},
      {{{" * \\param a", " * \\return b"}, "", false, 0, 0, 4, 0}, 3, 0},
      {{{" * @param a", " * @return b"}, "_A_a", true, 0, 0, 4, 0}, 3, 0},
      {{{"   :param x: a", "   :returns: b"}, "_A_a", false, 0, 0, 4, 0}, 3, 0},
      // Not before a letter: no tag.
      {{{"\\\\ one", "\\\\ two"}, "_A_a", false, 0, 0, 3, 0}, 3, 0},
      {{{"@1 a", "@1 b"}, "_A_a", false, 0, 0, 3, 0}, 3, 0},
      // A [/] that opens a path begins the body too, but not one after
      // [/] or [*].
      {{{"/usr/bin/a: x", "/usr/lib/b: y"}, "_A_a", false, 0, 0, 1, 0}, 0, 0},
      {{{"* `/usr/a`: x", "* `/usr/b`: y"}, "_A_a", false, 0, 0, 4, 0}, 2, 0},
      {{{"//one", "//two"}, "_A_a", false, 0, 0, 2, 0}, 2, 0},
      // Marks of inline markup that open the lines' first words stay
      // with them; a leader before them, or one the words do not touch,
      // stays a prefix.
      {{{"[![Build](b)", "[![Coverage](c)"}, "_A_a", false, 0, 0, 3, 1}, 0, 0},
      {{{"> [x] one", "> [y] two"}, "_A_a", false, 0, 0, 3, 0}, 2, 0},
      {{{"*killall* kills", "*or sockets"}, "_A_a", false, 0, 0, 1, 0}, 0, 0},
      {{{"`--one`", "`--two` x"}, "_A_a", false, 0, 0, 3, 0}, 0, 0},
      {{{"> `--one`", "> `--two`"}, "_A_a", false, 0, 0, 5, 1}, 2, 0},
      {{{"# --all one", "# --any two"}, "_A_a", false, 0, 0, 4, 0}, 2, 0},
      {{{"+-inf + x", "+-inf => y"}, "_A_a", false, 0, 0, 2, 0}, 0, 0},
      {{{"-- one", "-- two"}, "_A_a", false, 0, 0, 3, 0}, 3, 0},
      {{{"--one", "--two"}, "_A_a", false, 0, 0, 2, 0}, 2, 0},
      {{{"- one", "- two"}, "_A_a", false, 0, 0, 2, 0}, 2, 0},
      {{{"// one", "// two"}, "_A_a", false, 0, 0, 3, 0}, 3, 0},
      {{{"** one", "** two"}, "_A_a", false, 0, 0, 3, 0}, 3, 0},
      // Glued to words of other widths: no suffix.
      {{{"> > DaveM takes patches that say net: or netdev:", "> > or network: or NET:"},
        "_A_a",
        false,
        0,
        0,
        4,
        1},
       4,
       0},
      {{{"foo;", "barbaz;"}, "_A_a", false, 0, 0, 0, 1}, 0, 0},
      {{{"Signed-off-by: Ann <a@x.org>", "Signed-off-by: Bob Lee <b@y.com>"},
        "_A_a",
        false,
        0,
        0,
        0,
        1},
       0,
       0},
      {{{"|ab|", "|cde|"}, "_A_a", false, 0, 0, 1, 1}, 1, 0},
      // Beyond the outer suffix only.
      {{{"> ab;|", "> cde;|"}, "_A_a", false, 2, 1, 2, 2}, 2, 1},
      // Borders: set off by a space, or in one column everywhere.
      {{{"| text |", "| more text |"}, "_A_a", false, 0, 0, 2, 2}, 2, 2},
      {{{"abc ;", "defg;"}, "_A_a", false, 0, 0, 0, 1}, 0, 1},
      {{{"|ab|", "|cd|"}, "_A_a", false, 0, 0, 1, 1}, 1, 1},
      // ... but not a mark that ends words, in one column or not.
      {{{"|ab}", "|cd}"}, "_A_a", false, 0, 0, 1, 1}, 1, 0},
      // Spaces alone are no suffix.
      {{{"word  ", "other  "}, "_A_a", false, 0, 0, 0, 1}, 0, 0},
  };
  for (const Case& c : cases) {
    check(c.without);
    MeasureCase with = c.without;
    with.prefix = c.prefix;
    with.suffix = c.suffix;
    for (bool utf8 : {false, true}) check(with, utf8, true);
  }
  // One column is counted in display columns: [é|] is as wide as [ab|] in
  // bytes, one column narrower in the UTF-8 mode.
  const MeasureCase glued{{"\xC3\xA9|", "ab|"}, "_A_a", false, 0, 0, 0, 1};
  check(glued, false, true);
  MeasureCase narrower = glued;
  narrower.suffix = 0;
  check(narrower, true, true);
}

// Under keep_words the byte mode keeps the bytes of a UTF-8 character
// together: each case gives the lengths without the rule, then with it.
// м, в, а are D0 BC, D0 B2, D0 B0; ѐ is D1 90; … is E2 80 A6.
TEST(AffixMeasure, KeepWordsKeepsCharactersWholeInTheByteMode) {
  struct Case {
    MeasureCase without;
    long prefix, suffix;  // under keep_words
  };
  const Case cases[] = {
      // A shared first byte of two characters stays with the body.
      {{{"> \xD0\xBC x", "> \xD0\xB2 y"}, "_A_a", false, 0, 0, 3, 0}, 2, 0},
      {{{"> \xD0\xBC x", "> \xD0\xB2 y"}, "_A_a", true, 0, 0, 3, 0}, 2, 0},
      // The outer prefix is never given back.
      {{{"> \xD0\xBC x", "> \xD0\xB2 y"}, "_A_a", false, 2, 0, 3, 0}, 2, 0},
      // A shared last byte of two characters as well: а and ѐ end in
      // different bytes, [\xB0] and [\x90]; а and а share the whole.
      {{{"x \xD0\xB0 |", "y \xD1\xB0 |"}, "_A_a", false, 0, 0, 0, 3}, 0, 2},
      {{{"x \xD0\xB0", "yy \xD0\xB0"}, "_A_a", false, 0, 0, 0, 3}, 0, 3},
      // Whole characters shared stay affixes: […] at both ends.
      {{{"\xE2\x80\xA6 a \xE2\x80\xA6", "\xE2\x80\xA6 b \xE2\x80\xA6"}, "_A_a", false, 0, 0, 4, 4},
       4,
       4},
      // Bytes that form no character count one by one: a lone lead byte
      // followed by ASCII, continuation bytes without a lead.
      {{{"\xD0x a", "\xD0y b"}, "", false, 0, 0, 1, 0}, 1, 0},
      {{{"\xBC\xBC"
         "a",
         "\xBC\xBC"
         "b"},
        "",
        false,
        0,
        0,
        2,
        0},
       2,
       0},
  };
  for (const Case& c : cases) {
    TextLines lines(c.without.lines);
    CharSetPtr body_chars = parse_set(c.without.body_chars);
    for (const bool keep_words : {false, true}) {
      const AffixLengths got = measure_affixes(
          lines.begin(), lines.end(), {c.without.outer_prefix, c.without.outer_suffix},
          {.body_chars = *body_chars, .body = c.without.body, .keep_words = keep_words});
      SCOPED_TRACE(::testing::PrintToString(c.without.lines) + " keep_words " +
                   std::to_string(keep_words));
      EXPECT_EQ(got.prefix, keep_words ? c.prefix : c.without.prefix);
      EXPECT_EQ(got.suffix, keep_words ? c.suffix : c.without.suffix);
    }
  }
}

}  // namespace
}  // namespace kox
