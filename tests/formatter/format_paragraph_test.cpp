/*
 * Runs format_paragraph on in-memory text lines with chosen affix and format options, and compares
 * the lines it writes into a string against the expected lines. The format helper wraps every
 * call. It builds the affixes and options from a flat Options record and counts live allocations
 * around the call to catch leaks. It also checks that the input lines are left as given and that a
 * failed call writes nothing. check runs one named Case and expects no message and exactly the
 * expected lines. with builds an Options from a lambda applied to the defaults.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formatter/output_lines.h"
#include "testing/alloc_hook.h"
#include "testing/alloc_sweep.h"
#include "testing/toolkit.h"

namespace kox {
namespace {

// Flat record of every knob the tests turn; the defaults are a width of 72 with no affixes, no
// hang and every flag off. format splits it into ParagraphAffixes and FormatOptions.
struct Options {
  long width = 72;
  long prefix = 0;
  long suffix = 0;
  long hang = 0;
  // Caps on how many bytes of the first line's prefix and suffix are copied onto added lines; a
  // cap of 1 on a 2-byte prefix copies one byte and pads the rest with spaces.
  long first_prefix_len = 0;
  long first_suffix_len = 0;
  bool cap = false;
  bool fit = false;
  bool guess = false;
  bool just = false;
  bool last = false;
  bool report = false;
  bool touch = false;
};

// Result of one format call: lines is filled only when format_paragraph returned true, while
// message is copied on both paths, so check can expect it empty on success.
struct Outcome {
  std::optional<std::vector<std::string>> lines;  // none after a failure
  std::string message;
};

// The text written, cut at its newlines; every line must end in one.
std::vector<std::string> lines_of(const std::string& text) {
  // Splits written text into lines without their newlines, e.g. "a\nb\n" gives {"a", "b"}.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t newline; (newline = text.find('\n', start)) != std::string::npos;) {
    lines.push_back(text.substr(start, newline - start));
    start = newline + 1;
  }
  // If the text does not end in a newline, start stops short of the size and the trailing piece is
  // dropped, so the expectation fails.
  EXPECT_EQ(start, text.size()) << "a line without its newline";
  return lines;
}

// Formats copies of `input` and reads back the lines written.
Outcome format(const std::vector<std::string>& input, const Options& o) {
  testing::TextLines lines(input);
  ErrorMessage message;
  auto out = std::make_unique<OutStream>();
  std::string written;
  // 1 << 21 is 2,097,152 bytes, more than the largest output here: 40,000 lines of "a a a a a\n"
  // are 400,000 bytes.
  written.reserve(1 << 21);  // so that only the code under test allocates below
  outstream_open_string(*out, &written);
  const ParagraphAffixes affixes{.first_prefix_len = o.first_prefix_len,
                                 .first_suffix_len = o.first_suffix_len,
                                 .prefix = o.prefix,
                                 .suffix = o.suffix};
  const FormatOptions options{.hang = o.hang,
                              .width = o.width,
                              .cap = o.cap,
                              .fit = o.fit,
                              .guess = o.guess,
                              .just = o.just,
                              .last = o.last,
                              .Report = o.report,
                              .touch = o.touch};
  // The count is taken after all test-side setup, so any difference comes from format_paragraph
  // and the WordList.
  long before = testing::live_allocations();
  bool done;
  {
    // WordList lives in its own block so its destructor has run before the allocation count is
    // compared.
    WordList words;
    done = format_paragraph({lines.begin(), lines.end()}, affixes, options, words, *out, message);
  }
  EXPECT_EQ(testing::live_allocations(), before) << "leak";
  // Flushed before written is read, so whatever the stream holds has reached the string.
  out->flush();
  // The formatter works on copies held by TextLines, and these must still match the input
  // afterwards.
  EXPECT_EQ(lines.text(), input) << "the input lines were changed";
  Outcome outcome{std::nullopt, message.text};
  // On success the written text is split into lines; on failure the string must still be empty.
  if (done) {
    outcome.lines.emplace(lines_of(written));
  } else {
    EXPECT_EQ(written, "") << "a failed paragraph wrote something";
  }
  return outcome;
}

using Lines = std::vector<std::string>;

struct Case {
  const char* name;
  Lines input;
  Options options;
  Lines output;
};

// Expects success with no message, then the exact lines; ASSERT stops before dereferencing an
// empty optional.
void check(const Case& c) {
  SCOPED_TRACE(c.name);
  Outcome got = format(c.input, c.options);
  EXPECT_EQ(got.message, "");
  ASSERT_TRUE(got.lines.has_value());
  EXPECT_EQ(*got.lines, c.output);
}

// A captureless lambda converts to this function pointer, so each case sets only the fields it
// needs on a default Options.
Options with(void (*set)(Options&)) {
  Options o;
  set(o);
  return o;
}

TEST(FormatParagraphAffixes, PrefixesAndSuffixesComeFromTheRightLines) {
  // Each case's body width is the width less the prefix and suffix, e.g. width 8, prefix 2 and
  // suffix 2 leave 4 columns, so "->a<|" becomes "->a   <|" with the suffix starting at column 7.
  const Case cases[] = {
      {"beyond the input within hang: only the first line's share of the prefix",
       {"- first item with several words here"},
       with([](Options& o) { o.width = 20, o.prefix = 2, o.hang = 1; }),
       {"- first item with", "  several words here"}},
      {"beyond the input without hang: the last line's prefix",
       {"- first item with several words here"},
       with([](Options& o) { o.width = 20, o.prefix = 2; }),
       {"- first item with", "- several words here"}},
      {"lines beyond the input copy the last input line",
       {"> aaa bbb |", "# ccc ddd !"},
       with([](Options& o) { o.width = 8, o.prefix = 2, o.suffix = 1; }),
       {"> aaa  |", "# bbb  !", "# ccc  !", "# ddd  !"}},
      {"hang adds a line without words, with the suffix padded",
       {"> a |", "# b !", "% c ?"},
       with([](Options& o) { o.width = 10, o.prefix = 2, o.suffix = 1, o.hang = 2; }),
       {"> a b c  |", "#        !"}},
      {"hang adds a line without words, no suffix: just the prefix",
       {"> a", "# b", "% c"},
       with([](Options& o) { o.width = 10, o.prefix = 2, o.hang = 2; }),
       {"> a b c", "# "}},
      {"wordless lines keep the copied prefix's spaces",
       {"- a"},
       with([](Options& o) { o.width = 10, o.prefix = 2, o.hang = 3; }),
       {"- a", "  ", "  "}},
      {"first-line lengths cut the copied prefix and suffix",
       {"->a<|"},
       with([](Options& o) {
         // Lines added by hang copy only 1 byte of each 2-byte affix, padded with a space: "-
         // < ".
         o.width = 8, o.prefix = 2, o.suffix = 2, o.hang = 2;
         o.first_prefix_len = 1, o.first_suffix_len = 1;
       }),
       {"->a   <|", "-     < "}},
      {"first-line lengths above the chosen ones copy the whole affixes",
       {"->a<|"},
       with([](Options& o) {
         // Caps of 5 exceed both affixes' 2 bytes, so the added line copies "->" and "<|" whole.
         o.width = 8, o.prefix = 2, o.suffix = 2, o.hang = 2;
         o.first_prefix_len = 5, o.first_suffix_len = 5;
       }),
       {"->a   <|", "->    <|"}},
      // Two input lines and four output lines: hang 2 reaches the last
      // input line, so the lines after it copy only the first-line share of
      // each affix; with hang 1 they copy the last line's whole affixes.
      {"paragraph as long as hang: first-line shares on both sides",
       {"->aa bb<|", "=>cc dd>]"},
       with([](Options& o) {
         o.width = 8, o.prefix = 2, o.suffix = 2, o.hang = 2;
         o.first_prefix_len = 1, o.first_suffix_len = 1;
       }),
       {"->aa  <|", "=>bb  >]", "= cc  > ", "= dd  > "}},
      {"paragraph longer than hang: the last line's whole affixes",
       {"->aa bb<|", "=>cc dd>]"},
       with([](Options& o) {
         o.width = 8, o.prefix = 2, o.suffix = 2, o.hang = 1;
         o.first_prefix_len = 1, o.first_suffix_len = 1;
       }),
       {"->aa  <|", "=>bb  >]", "=>cc  >]", "=>dd  >]"}},
      {"blank bodies give no lines", {"> ", ">   "}, with([](Options& o) { o.prefix = 2; }), {}},
      {"suffix column at the width",
       {"aaaaaaaaaaaa bbbbbbb|"},
       with([](Options& o) { o.width = 20, o.suffix = 1; }),
       {"aaaaaaaaaaaa       |", "bbbbbbb            |"}},
      {"touch moves the suffix next to the longest line",
       {"aaaaaaaaaaaa bbbbbbb|"},
       with([](Options& o) { o.width = 20, o.suffix = 1, o.touch = true; }),
       {"aaaaaaaaaaaa|", "bbbbbbb     |"}},
      {"fit narrows the breaking but not the suffix column",
       {"abcde abcde abc abcde a a|"},
       with([](Options& o) { o.width = 15, o.suffix = 1, o.fit = true; }),
       {"abcde abcde   |", "abc abcde a   |", "a             |"}},
      {"fit with touch",
       {"abcde abcde abc abcde a a|"},
       with([](Options& o) { o.width = 15, o.suffix = 1, o.fit = true, o.touch = true; }),
       {"abcde abcde|", "abc abcde a|", "a          |"}},
  };
  // Every case runs even after one fails, each under its own SCOPED_TRACE name.
  for (const auto& c : cases) check(c);
}

TEST(FormatParagraphWords, IndentationLongWordsAndSentences) {
  // The cases show that under guess a two-space break after a sentence end is kept mid-line but
  // dropped at a line start, and a title such as "Dr." is not left ending a line; cap also keeps a
  // sentence end with the lower-case word after it.
  const Case cases[] = {
      {"indentation travels and stays",
       {">    Hello world"},
       with([](Options& o) { o.prefix = 2; }),
       {">    Hello world"}},
      {"an indentation wider than the body becomes a line of spaces",
       {"          hello"},
       with([](Options& o) { o.width = 10; }),
       {"          ", "hello"}},
      {"long words are cut without hyphens",
       {"ab abcdefghijklmnopqrstuvwxy"},
       with([](Options& o) { o.width = 10; }),
       {"ab", "abcdefghij", "klmnopqrst", "uvwxy"}},
      {"wide sentence break kept",
       {"ab.  Cd"},
       with([](Options& o) { o.width = 7, o.guess = true; }),
       {"ab.  Cd"}},
      {"no extra space at the start of a line",
       {"ab.  Cd"},
       with([](Options& o) { o.width = 6, o.guess = true; }),
       {"ab.", "Cd"}},
      {"without guess a wide break narrows",
       {"ab.  Cd"},
       with([](Options& o) { o.width = 6; }),
       {"ab. Cd"}},
      {"without guess a title may end a line",
       {"x Dr. Smith"},
       with([](Options& o) { o.width = 9; }),
       {"x Dr.", "Smith"}},
      {"under guess it stays with its name",
       {"x Dr. Smith"},
       with([](Options& o) { o.width = 9, o.guess = true; }),
       {"x", "Dr. Smith"}},
      {"under guess a lower-case word may follow on the next line",
       {"a ends. next"},
       with([](Options& o) { o.width = 10, o.guess = true; }),
       {"a ends.", "next"}},
      {"under cap it stays with the sentence end",
       {"a ends. next"},
       with([](Options& o) { o.width = 10, o.guess = true, o.cap = true; }),
       {"a", "ends. next"}},
  };
  for (const auto& c : cases) check(c);
}

TEST(FormatParagraphJustify, FillsEveryLineButTheLast) {
  // Under just every line but the last is widened to the full width; last widens the final line
  // too, and a wordless line becomes all spaces only under last.
  const Case cases[] = {
      {"justified",
       {"aa bb cc dd"},
       with([](Options& o) { o.width = 10, o.just = true; }),
       {"aa  bb  cc", "dd"}},
      {"justified last",
       {"aa bb cc dd"},
       with([](Options& o) { o.width = 10, o.just = true, o.last = true; }),
       {"aa      bb", "cc      dd"}},
      {"touch ignored",
       {"aa bb cc dd|"},
       with([](Options& o) { o.width = 11, o.suffix = 1, o.just = true, o.touch = true; }),
       {"aa  bb  cc|", "dd        |"}},
      {"a wordless line is filled only under last",
       {"aa bb"},
       with([](Options& o) { o.width = 10, o.hang = 2, o.just = true, o.last = true; }),
       {"aa      bb", "          "}},
      {"a wordless line without last",
       {"aa bb"},
       with([](Options& o) { o.width = 10, o.hang = 2, o.just = true; }),
       {"aa bb", ""}},
      {"spread and sentence space add up",
       {"ab.  Cd e"},
       with([](Options& o) { o.width = 10, o.guess = true, o.just = true, o.last = true; }),
       {"ab.   Cd e"}},
  };
  for (const auto& c : cases) check(c);
}

TEST(FormatParagraphJustify, SpreadsSpareSpacesOverTheGaps) {
  // gaps, spare -> added spaces per gap; one-letter words on one line.
  const struct {
    int gaps;
    int spare;
    const char* line;
  } rows[] = {
      {2, 1, "a  b c"},       {3, 1, "a b  c d"}, {4, 1, "a b  c d e"},  {3, 2, "a  b c  d"},
      {4, 3, "a  b  c d  e"}, {2, 3, "a   b  c"}, {3, 4, "a  b   c  d"},
  };
  for (const auto& row : rows) {
    std::string words = "a";
    // Builds one-letter words "a b c ..." with one more word than gaps.
    for (int i = 1; i <= row.gaps; ++i) words += std::string(" ") + static_cast<char>('a' + i);
    Options o;
    // gaps + 1 one-letter words and gaps single spaces take 2 * gaps + 1 columns, so spare is the
    // exact surplus; for gaps 2 and spare 1 the width is 6 and "a b c" (5) becomes "a  b c".
    o.width = 2 * row.gaps + 1 + row.spare;
    o.just = o.last = true;
    check({"spread", {words}, o, {row.line}});
  }
}

TEST(FormatParagraphErrors, FailReleasingEverything) {
  const struct {
    const char* name;
    Lines input;
    Options options;
    // Each case must fail with no lines and exactly this message, and format also checks that
    // nothing was written and nothing leaked.
    const char* message;
  } cases[] = {
      {"no lines", {}, Options{}, "Impossibility #4 has occurred.  Please report it.\n"},
      {"line too short",
       {"> abc |", "> |", ">"},
       with([](Options& o) { o.prefix = 2, o.suffix = 1; }),
       "Line 3 shorter than <prefix> + <suffix> = 2 + 1 = 3\n"},
      {"cannot justify",
       {"aaaaaaa bbbbbbb"},
       with([](Options& o) { o.width = 10, o.just = true; }),
       "Cannot justify.\n"},
      {"report a long word",
       {"          hello"},
       with([](Options& o) { o.width = 10, o.report = true; }),
       "Word too long:           hello\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome got = format(c.input, c.options);
    EXPECT_FALSE(got.lines.has_value());
    EXPECT_EQ(got.message, c.message);
  }
}

TEST(FormatParagraphErrors, OutOfMemoryAnywhereReleasesEverything) {
  // A join that gets cut ("Aa. Bb" over a body of 5), a long word cut in
  // three, a suffix, and many more output lines than input lines.
  const testing::TextLines lines(
      {"> Aa. Bb  cc dd |",
       "> ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss tt uu vv ww xx 01234567890123 |"});
  // Every non-final line must reach 2 (some two-letter word stands alone,
  // unless [b] does); ties push the lone word to the end.
  Lines expected{"> Aa. B|", "> b cc |", "  dd ee ", "  ff gg ", "  hh ii ", "  jj kk ",
                 "  ll mm ", "  nn oo ", "  pp qq ", "  rr ss ", "  tt uu ", "  vv ww ",
                 "  xx    ", "  01234 ", "  56789 ", "  0123  "};
  // hang 30 makes the paragraph 30 lines, so the lines after the 16 holding words are 8 spaces:
  // prefix, body and suffix columns.
  expected.resize(30, "        ");
  auto out = std::make_unique<OutStream>();
  std::string written;
  written.reserve(1 << 12);
  std::vector<std::size_t> words_at_failure;
  words_at_failure.reserve(100);
  // The lambda runs once per allocation made to fail; runs where the failure was hit must fail
  // cleanly, and the rest must give the full output.
  long failures = testing::run_with_each_allocation_failing([&] {
    ErrorMessage message;
    written.clear();
    outstream_open_string(*out, &written);
    WordList words;
    bool done = format_paragraph({lines.begin(), lines.end()}, {.prefix = 2, .suffix = 1},
                                 {.hang = 30, .width = 8, .guess = true}, words, *out, message);
    out->flush();
    if (testing::failure_was_hit()) {
      EXPECT_FALSE(done);
      EXPECT_STREQ(message.text, "Out of memory.\n");
      EXPECT_EQ(written, "") << "a failed paragraph wrote something";
      // The capacity reserved at 100 keeps push_back from allocating inside the sweep; only the
      // first 100 word counts are recorded.
      if (words_at_failure.size() < words_at_failure.capacity()) {
        words_at_failure.push_back(words.size());
      }
      return;
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(lines_of(written), expected);
  });
  // Every allocation failed in turn; the first is the words' storage,
  // made before any word.
  EXPECT_GE(failures, 1);
  ASSERT_FALSE(words_at_failure.empty());
  EXPECT_EQ(words_at_failure.front(), 0u);
}

// One line holding thirty times a 9,998-letter word and a one-letter word:
// no two words share a line, and the least-squares total reaches
// 29 * 9998^2 + 30, past the range of 32 bits.
TEST(FormatParagraphScale, SumsOfSquaresPast32Bits) {
  std::string long_word(9998, 'w');
  std::string line;
  Lines expected;
  for (int i = 0; i < 30; ++i) {
    line += (i == 0 ? "" : " ") + long_word + " " + static_cast<char>('a' + i % 26);
    expected.push_back(long_word);
    expected.push_back(std::string(1, static_cast<char>('a' + i % 26)));
  }
  for (bool last : {false, true}) {
    Options o;
    // Width 9999 holds a 9998-letter word, but not that word plus a space and a letter (10,000),
    // so each word takes its own line.
    o.width = 9999;
    o.last = last;
    // Both values of last run, since last also changes how the final line is judged and totalled.
    check({last ? "last" : "not last", {line}, o, expected});
  }
}

TEST(FormatParagraphScale, LongParagraphsTakeLinearTime) {
  // 200,000 words would take hours if any pass compared every word with
  // every other; here each pass sees five words per line.
  std::string line = "a";
  // 200,000 one-letter words separated by single spaces.
  for (int i = 1; i < 200000; ++i) line += " a";
  for (bool just : {false, true}) {
    Options o;
    o.width = 9;
    o.just = just;
    // fit is turned on only when not justifying, so the narrowed breaking is timed as well as the
    // justified one.
    o.fit = !just;
    Outcome got = format({line}, o);
    ASSERT_TRUE(got.lines.has_value());
    // "a a a a a" is exactly 9 columns, so 5 words fit per line: 200,000 / 5 = 40,000 lines.
    EXPECT_EQ(got.lines->size(), 40000u);
    EXPECT_EQ(std::count(got.lines->begin(), got.lines->end(), "a a a a a"), 40000);
  }
}

}  // namespace
}  // namespace kox
