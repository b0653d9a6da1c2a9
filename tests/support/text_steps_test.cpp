/*
 * Tests leading_chars and trailing_chars, which take up to count characters from the front or back
 * of a span and report its bytes, characters and display columns. Utf8Stepper keeps a combining
 * mark with its base, counts a wide character as two columns and takes an invalid byte alone.
 * ByteStepper counts each byte as one character and one column.
 */
#include "support/text_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kox {
namespace {

TEST(TextSteps, WholeCharactersAtEitherEnd) {
  // "│ " then "e" U+0301, "漢", "x" and an invalid C3.
  const std::string line = "\xE2\x94\x82 e\xCC\x81\xE6\xBC\xA2x\xC3";
  const char* begin = line.data();
  const char* end = begin + line.size();
  struct Want {
    long count, bytes, characters, columns;
  };
  // From the front, a count of 3 takes the box line (3 bytes), the space and e with its 2-byte
  // mark, for 7 bytes. A count of 4 adds the wide 漢, giving 10 bytes and 5 columns.
  for (const Want& want : {Want{0, 0, 0, 0}, Want{2, 4, 2, 2}, Want{3, 7, 3, 3}, Want{4, 10, 4, 5},
                           Want{7, 12, 6, 7}}) {
    const CharSpan got = leading_chars<Utf8Stepper>(begin, end, want.count);
    EXPECT_EQ(got.bytes, want.bytes) << want.count;
    EXPECT_EQ(got.characters, want.characters) << want.count;
    EXPECT_EQ(got.columns, want.columns) << want.count;
  }
  // From the back, a count of 3 takes C3, x and 漢: 5 bytes and 4 columns.
  for (const Want& want :
       {Want{1, 1, 1, 1}, Want{3, 5, 3, 4}, Want{4, 8, 4, 5}, Want{9, 12, 6, 7}}) {
    const CharSpan got = trailing_chars<Utf8Stepper>(begin, end, want.count);
    EXPECT_EQ(got.bytes, want.bytes) << want.count;
    EXPECT_EQ(got.characters, want.characters) << want.count;
    EXPECT_EQ(got.columns, want.columns) << want.count;
  }
  // A byte is a character of one column; asking for more gives all.
  const std::string bytes = "ab\xC3\xA9";
  const CharSpan first = leading_chars<ByteStepper>(bytes.data(), bytes.data() + 4, 3);
  const CharSpan last = trailing_chars<ByteStepper>(bytes.data(), bytes.data() + 4, 9);
  EXPECT_EQ((std::vector<long>{first.bytes, first.characters, first.columns}),
            (std::vector<long>{3, 3, 3}));
  EXPECT_EQ((std::vector<long>{last.bytes, last.characters, last.columns}),
            (std::vector<long>{4, 4, 4}));
}

}  // namespace
}  // namespace kox
