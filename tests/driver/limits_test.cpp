// Limits, tried through the executable: a memory limit too small for the
// input ends the run with "Out of memory." after the text written so far,
// and numbers too large for an option word are bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/help_text.h"
#include "testing/case_files.h"

#if defined(__SANITIZE_ADDRESS__)
#define KOX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOX_ADDRESS_SANITIZER 1
#endif
#endif

namespace kox::testing {
namespace {

// One paragraph of `words` one-letter words, 36 to a line, the letters
// running through the alphabet so that no two neighbouring lines share an
// affix. Two bytes of input per word, but each word needs more than that
// in memory however the paragraph is held: its place in the text and its
// line-breaking state.
std::string huge_paragraph(long words) {
  std::string text;
  text.reserve(static_cast<std::size_t>(words) * 2);
  for (long i = 1; i <= words; ++i) {
    text += static_cast<char>('a' + i % 26);
    text += i % 36 == 0 || i == words ? '\n' : ' ';
  }
  return text;
}

TEST(Limits, TooLittleMemoryEndsWithOutOfMemoryAfterTheTextSoFar) {
#ifdef KOX_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
  // Five million words: 10 MB of input, far more than any of the limits
  // once held with their state. The first paragraph and the blank line
  // are written before the failure; nothing after it is.
  const std::string input = "one two\nthree\n\n" + huge_paragraph(5'000'000) + "\nfour five\n";
  const std::string text_before = "one two three\n\n";
  const std::string report = "kox error:\nOut of memory.\n";
  for (const char* limit_kb : {"16384", "32768", "65536"}) {
    for (bool to_stderr : {false, true}) {
      std::string command = std::string("ulimit -v ") + limit_kb + " && exec " + KOX_EXECUTABLE +
                            (to_stderr ? " E1" : "");
      RunResult got = run_program({"/bin/sh", "-c", command}, {}, input);
      std::string label = std::string(limit_kb) + (to_stderr ? " KB, E1" : " KB");
      EXPECT_EQ(got.status, 1) << label;
      std::string expected = to_stderr ? text_before : text_before + report;
      EXPECT_TRUE(got.out == expected) << label << ": " << got.out.size() << " bytes written";
      EXPECT_EQ(got.err, to_stderr ? report : "") << label;
    }
  }
}

TEST(Limits, WhiteSpaceOfABlankLineTakesNoMemoryForItsColumns) {
#ifdef KOX_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
  // 64 KB of tabs at stops every 9999 columns stand for 655 million
  // columns of spaces; the line is blank all the same, and is written as
  // an empty line within 32 MB, alone or between two paragraphs.
  const std::string tabs(65536, '\t');
  struct Case {
    std::string input;
    std::string out;
  };
  const std::vector<Case> cases = {
      {tabs + "\n", "\n"},
      {"a\n" + tabs + " \v" + tabs + "\nb\n", "a\n\nb\n"},
  };
  for (const Case& c : cases) {
    std::string command = std::string("ulimit -v 32768 && exec ") + KOX_EXECUTABLE + " T9999";
    RunResult got = run_program({"/bin/sh", "-c", command}, {}, c.input);
    EXPECT_EQ(got.status, 0) << c.input.size();
    EXPECT_TRUE(got.out == c.out) << c.input.size() << ": " << got.out.size() << " bytes written";
    EXPECT_EQ(got.err, "") << c.input.size();
  }
}

TEST(Limits, ManyShortLinesTakeASmallMultipleOfTheirSize) {
#ifdef KOX_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
  // 10 MB of one-letter lines, each held with its records while the
  // section is read: its place and length (12 bytes), its record of
  // affixes and marks (16 bytes) and its text (2 bytes), in arrays whose
  // doubling leaves up to half again as much address space unused: within
  // 21 bytes of address space per input byte (215 MB), which 16-byte
  // places, or records made one by one in arrays that double, would not
  // leave room for. Each line is written back as it was.
  std::string lines;
  for (int k = 0; k < 5 * 1024 * 1024; ++k) lines += "a\n";
  std::string command = std::string("ulimit -v 220160 && exec ") + KOX_EXECUTABLE;
  RunResult got = run_program({"/bin/sh", "-c", command}, {}, lines);
  EXPECT_EQ(got.status, 0);
  EXPECT_TRUE(got.out == lines) << got.out.size() << " bytes written";
  EXPECT_EQ(got.err, "");
}

TEST(Limits, CuttingALongWordDoesNotCopyTheWords) {
#ifdef KOX_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
  // Five million one-letter words and a last word of 100 bytes, cut to the
  // width 72 as 72 and 28: 10 MB of input whose words take 100 MB (20
  // bytes each), with their lines, the lines' records and the text taking
  // some 20 MB more. That fits in 133 MB of address space only when the
  // words are no larger, and the two pieces find room beside them; moved
  // to a larger array, the words would be held twice for a moment.
  const long count = 5'000'000;
  std::string input = huge_paragraph(count);
  input.back() = ' ';
  input += std::string(100, 'x') + "\n";
  std::string command = std::string("ulimit -v 136192 && exec ") + KOX_EXECUTABLE;
  RunResult got = run_program({"/bin/sh", "-c", command}, {}, input);
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err, "");
  // Every line fits the width, and the words come out in their order,
  // the long one as its two pieces on lines of their own.
  const std::string tail = "\n" + std::string(72, 'x') + "\n" + std::string(28, 'x') + "\n";
  ASSERT_GT(got.out.size(), tail.size());
  EXPECT_EQ(got.out.substr(got.out.size() - tail.size()), tail);
  long words = 0;
  long line_length = 0;
  long longest_line = 0;
  bool in_order = true;
  for (std::size_t k = 0; k + tail.size() < got.out.size(); ++k) {
    const char c = got.out[k];
    if (c == '\n' || c == ' ') {
      line_length = c == '\n' ? 0 : line_length + 1;
      continue;
    }
    ++words;
    in_order = in_order && c == static_cast<char>('a' + words % 26);
    longest_line = std::max(longest_line, ++line_length);
  }
  EXPECT_EQ(words, count);
  EXPECT_TRUE(in_order);
  EXPECT_LE(longest_line, 72);
}

TEST(Limits, NumbersTooLargeForAnOptionAreBadArguments) {
  // A number takes at most four significant digits; leading zeros are
  // free. A line of 36 a's, a space and 36 b's is 73 bytes.
  const std::string a36(36, 'a');
  const std::string b36(36, 'b');
  const std::string line = a36 + " " + b36 + "\n";
  const std::string split = a36 + "\n" + b36 + "\n";
  const std::string help_text = kHelpText;
  auto bad = [&](const std::string& word) {
    return "kox error:\nBad argument: " + word + "\n" + help_text;
  };
  struct Case {
    std::string word;
    std::string input;
    std::string out;
    int status;
  };
  const std::vector<Case> cases = {
      {"w99999", line, bad("w99999"), 1},
      {"h99999", line, bad("h99999"), 1},
      {"T99999", line, bad("T99999"), 1},
      {"99999", line, bad("99999"), 1},
      {"w18446744073709551688", line, bad("w18446744073709551688"), 1},  // 2^64 + 72
      {"w0000000072", line, split, 0},
      {"w0000000073", line, line, 0},
      {"0000000072", line, split, 0},  // a bare number of 9 or more is the width
      {"w09999", line, line, 0},
      {"h00000000009999", "", "", 0},
  };
  for (const Case& c : cases) {
    RunResult got = run_executable({c.word}, {}, c.input);
    EXPECT_EQ(got.out, c.out) << c.word;
    EXPECT_EQ(got.err, "") << c.word;
    EXPECT_EQ(got.status, c.status) << c.word;
  }
}

}  // namespace
}  // namespace kox::testing
