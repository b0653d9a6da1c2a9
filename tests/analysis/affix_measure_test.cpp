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

void check(const MeasureCase& c) {
  TextLines lines(c.lines);
  CharSetPtr body_chars = parse_set(c.body_chars);
  AffixLengths got = measure_affixes(lines.begin(), lines.end(), *body_chars, c.body,
                                     {c.outer_prefix, c.outer_suffix});
  std::string shown;
  for (const std::string& line : c.lines) shown += "[" + line + "] ";
  EXPECT_EQ(got.prefix, c.prefix) << shown << "body " << c.body;
  EXPECT_EQ(got.suffix, c.suffix) << shown << "body " << c.body;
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

}  // namespace
}  // namespace kox
