#include "formatter/line_breaking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formatter/line_breaking_reference.h"
#include "testing/toolkit.h"

namespace kox {
namespace {

// The words of one line of text, and their texts.
struct TextWords {
  testing::TextLines line;
  WordList list;
  std::vector<std::string> texts;

  explicit TextWords(std::string words) : line({std::move(words)}) {
    ErrorMessage message;
    const ParagraphText paragraph{line.begin(), line.end(), {}};
    EXPECT_TRUE(build_word_list(paragraph, list, message));
    WordTexts walk(paragraph);
    for (const Word& w : list) texts.emplace_back(walk.next(w), static_cast<std::size_t>(w.len));
  }
};

// Words given as one line of text, broken by the code under test; the
// result is read back as lines of words joined by single spaces.
struct Words : TextWords {
  ErrorMessage message;

  explicit Words(std::string words) : TextWords(std::move(words)) {}

  Word* find(const char* word) {
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (texts[k] == word) return &list[k];
    }
    return nullptr;
  }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (std::size_t w = 0; w < list.size(); w = list[w].break_at) {
      std::string line;
      for (std::size_t v = w; v < list[w].break_at; ++v) {
        if (v != w) line += ' ';
        line += texts[v];
      }
      out.push_back(line);
    }
    return out;
  }
};

std::string alphabet() {
  std::string text;
  for (char c = 'a'; c <= 'z'; ++c) text += std::string(c == 'a' ? "" : " ") + c;
  return text;
}

std::vector<std::string> letters(std::vector<int> counts) {
  std::vector<std::string> out;
  char c = 'a';
  for (int count : counts) {
    std::string line;
    for (int i = 0; i < count; ++i, ++c) line += std::string(i == 0 ? "" : " ") + c;
    out.push_back(line);
  }
  return out;
}

TEST(LineBreakingBottleneck, BestShortestLine) {
  const struct {
    std::string words;
    long width;
    bool last;
    long expected;
  } cases[] = {
      {"aaa bb c", 6, false, 6},  // [aaa bb] [c], the final line not counted
      {"aaa bb c", 6, true, 3},   // [aaa] [bb c]
      {"ab ab a abc abc abcd abcdef", 9, false, 5},
      {"a b", 5, false, 5},  // all on one final line
      {"a b", 5, true, 3},
      {"abc abcdef", 5, false, -1},  // a word longer than the width
      {"", 7, false, 7},
  };
  for (const auto& c : cases) {
    Words words(c.words);
    EXPECT_EQ(best_shortest_line(words.list, c.width, c.last), c.expected)
        << c.words << " at " << c.width << (c.last ? " last" : "");
  }
}

struct BreakCase {
  const char* name;
  std::string words;
  long width;
  bool fit;
  bool last;
  bool just;
  std::vector<std::string> lines;
};

TEST(LineBreakingBreaks, ChoosesTheBreaking) {
  const BreakCase cases[] = {
      {"simple", "aaa bb c", 6, false, false, false, {"aaa bb", "c"}},
      {"bottleneck before least squares",
       "ab ab a abc abc abcd abcdef",
       9,
       false,
       false,
       false,
       {"ab ab", "a abc", "abc abcd", "abcdef"}},
      {"final line free", alphabet(), 20, false, false, false, letters({10, 10, 6})},
      // 9,9,8 and 8,9,9 cost the same; the later, longer candidate wins.
      {"final line counted", alphabet(), 20, false, true, false, letters({9, 9, 8})},
      {"fit narrows",
       "abcde abcde abc abcde a a",
       14,
       true,
       false,
       false,
       {"abcde abcde", "abc abcde a", "a"}},
      {"fit off",
       "abcde abcde abc abcde a a",
       14,
       false,
       false,
       false,
       {"abcde abcde", "abc abcde a a"}},
      {"fit narrows to the last fitting width",
       "abcd abc abcde abcde",
       12,
       true,
       false,
       false,
       {"abcd", "abc", "abcde", "abcde"}},
      {"fit off again",
       "abcd abc abcde abcde",
       12,
       false,
       false,
       false,
       {"abcd abc", "abcde abcde"}},
      // Differences 0 at widths 5, 4, 3 and again at 1: the widest stays.
      {"fit keeps the widest of equal differences", "a b", 5, true, false, false, {"a b"}},
      {"justified", "aa bb cc dd", 10, false, false, true, {"aa bb cc", "dd"}},
      {"justified last", "aa bb cc dd", 10, false, true, true, {"aa bb", "cc dd"}},
      {"justified, all on the final line", "aa bb cc", 10, false, false, true, {"aa bb cc"}},
      // [a b c] + [d e f g] and [a b c d] + [e f g] both cost 8 + 2.
      {"justified ties go to the longer", "a b c d e f g", 9, false, true, true, letters({4, 3})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Words words(c.words);
    bool broken =
        c.just ? break_justified(words.list, c.width, c.last, words.message)
               : break_lines(words.list, c.width, {.fit = c.fit, .last = c.last}, words.message);
    EXPECT_TRUE(broken);
    EXPECT_EQ(words.lines(), c.lines);
  }
}

TEST(LineBreakingBreaks, ExtraSpaceCountsOnlyInsideALine) {
  for (long width : {10L, 9L}) {
    Words words("aaa. Bbbb");
    words.find("Bbbb")->flags = WORD_EXTRA_SPACE;
    break_lines(words.list, width, {}, words.message);
    std::vector<std::string> expected{"aaa. Bbbb"};
    if (width == 9) expected = {"aaa.", "Bbbb"};
    EXPECT_EQ(words.lines(), expected) << width;
  }
  // Justified under `last`: [aa. Bb cc] is 9 long, or 10 with the mark,
  // and then some line is left with a single word.
  for (bool marked : {false, true}) {
    Words words("aa. Bb cc");
    if (marked) words.find("Bb")->flags = WORD_EXTRA_SPACE;
    EXPECT_EQ(break_justified(words.list, 9, true, words.message), !marked);
    EXPECT_STREQ(words.message.text, marked ? "Cannot justify.\n" : "");
    if (!marked) {
      EXPECT_EQ(words.lines(), std::vector<std::string>{"aa. Bb cc"});
    }
  }
}

TEST(LineBreakingBreaks, Failures) {
  const struct {
    const char* name;
    std::string words;
    long width;
    bool last;
    bool just;
    const char* message;
  } cases[] = {
      {"two words that never share a line", "aaaaaaa bbbbbbb", 10, false, true,
       "Cannot justify.\n"},
      {"a single word on a counted final line", "aa", 10, true, true, "Cannot justify.\n"},
      {"a word longer than the width", "ab abcdefghijk", 10, false, false,
       "Impossibility #1 has occurred.  Please report it.\n"},
      {"empty list", "", 10, false, false, ""},
      {"empty list justified", "", 10, true, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Words words(c.words);
    bool broken = c.just ? break_justified(words.list, c.width, c.last, words.message)
                         : break_lines(words.list, c.width, {.last = c.last}, words.message);
    EXPECT_EQ(broken, *c.message == 0);
    EXPECT_STREQ(words.message.text, c.message);
  }
}

// ---- against an exhaustive search ----

// A line of words first..last (positions in the paragraph, inclusive).
struct Span {
  int first;
  int last;
};

// Every way to break words 0..count-1 into lines, in text order.
std::vector<std::vector<Span>> all_breakings(int count) {
  std::vector<std::vector<Span>> breakings;
  if (count == 0) return breakings;
  for (unsigned mask = 0; mask < (1u << (count - 1)); ++mask) {
    std::vector<Span> lines;
    int first = 0;
    for (int k = 0; k < count - 1; ++k) {
      if (mask & (1u << k)) {
        lines.push_back({first, k});
        first = k + 1;
      }
    }
    lines.push_back({first, count - 1});
    breakings.push_back(lines);
  }
  return breakings;
}

// Judges breakings by the criteria of both methods, straight from their
// definitions, with no dynamic programming.
struct Judge {
  const WordList& words;
  long width;
  bool last;

  long natural(const Span& line) const {
    long n = words[line.first].len;
    for (int k = line.first + 1; k <= line.last; ++k) {
      n += 1 + ((words[k].flags & WORD_EXTRA_SPACE) ? 1 : 0) + words[k].len;
    }
    return n;
  }
  bool counted(const std::vector<Span>& lines, std::size_t k) const {
    return last || k + 1 < lines.size();
  }
  bool admissible(const std::vector<Span>& lines) const {
    return std::all_of(lines.begin(), lines.end(),
                       [&](const Span& line) { return natural(line) <= width; });
  }
  // The shortest counted line, or the width when none counts.
  long shortest(const std::vector<Span>& lines) const {
    long least = width;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (counted(lines, k)) least = std::min(least, natural(lines[k]));
    }
    return least;
  }
  std::int64_t squares(const std::vector<Span>& lines) const {
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::int64_t shortfall = width - natural(lines[k]);
      if (counted(lines, k)) sum += shortfall * shortfall;
    }
    return sum;
  }
  // The spaces that the widest gap of a justified line receives; a line
  // of one word needs the whole width.
  long need(const Span& line) const {
    long gaps = line.last - line.first;
    if (gaps == 0) return width;
    return (width - natural(line) + gaps - 1) / gaps;
  }
  long widest_need(const std::vector<Span>& lines) const {
    long most = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (counted(lines, k)) most = std::max(most, need(lines[k]));
    }
    return most;
  }
  // The squares of the spaces added to each gap, spread as evenly as
  // possible, summed gap by gap.
  std::int64_t spread_squares(const std::vector<Span>& lines) const {
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (!counted(lines, k)) continue;
      long gaps = lines[k].last - lines[k].first;
      long spare = width - natural(lines[k]);
      for (long g = 0; g < gaps; ++g) {
        std::int64_t added = spare / gaps + (g < spare % gaps ? 1 : 0);
        sum += added * added;
      }
    }
    return sum;
  }
};

// The best shortest line over every breaking; -1 when none is admissible.
long searched_shortest(const Judge& judge, const std::vector<std::vector<Span>>& breakings) {
  long best = -1;
  for (const auto& lines : breakings) {
    if (judge.admissible(lines)) best = std::max(best, judge.shortest(lines));
  }
  return breakings.empty() ? judge.width : best;
}

// The breaking that the code under test chose, read from `break_at`.
std::vector<Span> chosen_breaking(const Judge& judge) {
  std::vector<Span> lines;
  for (std::size_t k = 0; k < judge.words.size();) {
    const std::size_t end = judge.words[k].break_at;
    EXPECT_GT(end, k);
    if (end <= k) break;
    lines.push_back({static_cast<int>(k), static_cast<int>(end) - 1});
    k = end;
  }
  return lines;
}

// `count` words of 1 to 5 letters.
std::string random_words(std::mt19937& random, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) {
    if (k > 0) text += ' ';
    text += std::string(1 + random() % 5, static_cast<char>('a' + k));
  }
  return text;
}

// Random words, a quarter of them with the extra-space mark.
struct RandomParagraph : TextWords {
  std::string text;
  const WordList& words = list;

  RandomParagraph(std::mt19937& random, int count)
      : RandomParagraph(random, random_words(random, count)) {}
  RandomParagraph(std::mt19937& random, std::string words) : TextWords(words), text(words) {
    for (Word& w : list) {
      if (random() % 4 == 0) w.flags = WORD_EXTRA_SPACE;
    }
  }
};

// For random paragraphs of up to 10 words and small widths, every method
// must reach the best values of its criteria that a search of every
// breaking finds; which of several equally good breakings it takes is not
// compared.
TEST(LineBreakingSearch, ReachesTheBestValuesOfEveryBreaking) {
  std::mt19937 random(2024);
  int broken_lines = 0;
  int narrowed = 0;
  int justified = 0;
  for (int round = 0; round < 3000; ++round) {
    RandomParagraph paragraph(random, static_cast<int>(random() % 11));
    const long body_width = 1 + static_cast<long>(random() % 16);
    const bool last = random() % 2;
    const auto breakings = all_breakings(static_cast<int>(paragraph.words.size()));
    SCOPED_TRACE("round " + std::to_string(round) + ": [" + paragraph.text + "] width " +
                 std::to_string(body_width) + (last ? " last" : ""));

    const Judge judge{paragraph.words, body_width, last};
    EXPECT_EQ(best_shortest_line(paragraph.list, body_width, last),
              searched_shortest(judge, breakings));

    for (bool fit : {false, true}) {
      // Under fit the working width is the one whose difference from its
      // best shortest line is least, the widest of equals.
      long width = body_width;
      if (fit) {
        long best = body_width + 1;
        for (long w = body_width;; --w) {
          long r = searched_shortest({paragraph.words, w, last}, breakings);
          if (r < 0) break;
          if (w - r < best) {
            width = w;
            best = w - r;
          }
        }
        if (width < body_width) ++narrowed;
      }
      const Judge at{paragraph.words, width, last};
      const long shortest = searched_shortest(at, breakings);
      ErrorMessage message;
      bool ok = break_lines(paragraph.list, body_width, {.fit = fit, .last = last}, message);
      ASSERT_EQ(ok, shortest >= 0) << message.text;
      if (!ok || breakings.empty()) continue;
      std::int64_t least = -1;
      for (const auto& lines : breakings) {
        if (!at.admissible(lines) || at.shortest(lines) != shortest) continue;
        std::int64_t squares = at.squares(lines);
        if (least < 0 || squares < least) least = squares;
      }
      const std::vector<Span> chosen = chosen_breaking(at);
      ASSERT_TRUE(at.admissible(chosen)) << "fit " << fit;
      EXPECT_EQ(at.shortest(chosen), shortest) << "fit " << fit;
      EXPECT_EQ(at.squares(chosen), least) << "fit " << fit;
      if (chosen.size() > 1) ++broken_lines;
    }

    long widest = body_width;  // no breaking avoids a justified single word
    for (const auto& lines : breakings) {
      if (judge.admissible(lines)) widest = std::min(widest, judge.widest_need(lines));
    }
    ErrorMessage message;
    bool ok = break_justified(paragraph.list, body_width, last, message);
    if (breakings.empty()) {  // no words: nothing to do, nothing to fail
      EXPECT_TRUE(ok);
      continue;
    }
    ASSERT_EQ(ok, widest < body_width) << message.text;
    if (!ok) {
      EXPECT_STREQ(message.text, "Cannot justify.\n");
      continue;
    }
    std::int64_t least = -1;
    for (const auto& lines : breakings) {
      if (!judge.admissible(lines) || judge.widest_need(lines) > widest) continue;
      std::int64_t squares = judge.spread_squares(lines);
      if (least < 0 || squares < least) least = squares;
    }
    const std::vector<Span> chosen = chosen_breaking(judge);
    ASSERT_TRUE(judge.admissible(chosen));
    EXPECT_EQ(judge.widest_need(chosen), widest);
    EXPECT_EQ(judge.spread_squares(chosen), least);
    if (chosen.size() > 1) ++justified;
  }
  // The rounds reach the interesting cases often enough.
  EXPECT_GT(broken_lines, 1000);
  EXPECT_GT(narrowed, 300);
  EXPECT_GT(justified, 300);
}

// ---- against the plain dynamic programs, on large paragraphs ----

// The first word of each line after the first, read from `break_at`.
std::vector<std::size_t> breaks_of(const WordList& words) {
  std::vector<std::size_t> breaks;
  for (std::size_t k = 0; k < words.size(); k = words[k].break_at) {
    breaks.push_back(words[k].break_at);
    if (words[k].break_at <= k) break;
  }
  return breaks;
}

// A paragraph of `count` words of random lengths from 1 up to `longest`
// (one in a hundred of 0, as a word of zero-width characters is), each
// marked for an extra space with chance 1 in `extra_one_in` (never for 0).
void random_lengths(std::mt19937& random, std::size_t count, long longest, unsigned extra_one_in,
                    WordList& words) {
  ErrorMessage message;
  words.clear();
  EXPECT_TRUE(words.resize(count, message));
  for (Word& w : words) {
    w = Word{};
    w.len = random() % 100 == 0
                ? 0
                : 1 + static_cast<long>(random() % static_cast<unsigned long>(longest));
    if (extra_one_in != 0 && random() % extra_one_in == 0) w.flags = WORD_EXTRA_SPACE;
  }
}

// The fast searches, fit among them with its pruning bounds and interval
// queue, must choose the very breaks that the plain programs choose, on
// paragraphs of up to a few thousand words at widths up to several
// hundred: small and large, of short and long words, with few and many
// extra spaces, with and without `last`.
TEST(LineBreakingSearch, BreaksAsThePlainDynamicPrograms) {
  std::mt19937 random(16);
  auto pick = [&](unsigned long n) { return static_cast<long>(random() % n); };
  int narrowed = 0;
  int large = 0;
  for (int round = 0; round < 200; ++round) {
    const long size_class = pick(10);
    const auto count = static_cast<std::size_t>(size_class < 4   ? pick(40)
                                                : size_class < 8 ? 40 + pick(400)
                                                                 : 1000 + pick(2200));
    const long longest_word =
        std::vector<long>{1, 2, 3, 5, 8, 13, 30}[static_cast<std::size_t>(pick(7))];
    const unsigned extra_one_in =
        std::vector<unsigned>{0, 2, 5, 20}[static_cast<std::size_t>(pick(4))];
    WordList words;
    random_lengths(random, count, longest_word, extra_one_in, words);
    // Wide widths on the large paragraphs cost the plain fit search much
    // time (a program per width), so they stay narrower there.
    const long widest = count > 1000 ? 150 : 700;
    const long body_width = longest_word + pick(static_cast<unsigned long>(widest));
    const bool last = pick(2) == 0;
    if (count >= 1000) ++large;
    SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(count) + " words up to " +
                 std::to_string(longest_word) + ", width " + std::to_string(body_width) +
                 (last ? " last" : ""));
    EXPECT_EQ(best_shortest_line(words, body_width, last),
              testing::plain_best_shortest_line(words, body_width, last));
    for (bool fit : {false, true}) {
      const std::vector<std::size_t> expected =
          testing::plain_breaks(words, body_width, {.fit = fit, .last = last});
      ErrorMessage message;
      const bool ok = break_lines(words, body_width, {.fit = fit, .last = last}, message);
      ASSERT_EQ(ok, !expected.empty() || count == 0) << "fit " << fit << ": " << message.text;
      EXPECT_EQ(breaks_of(words), expected) << "fit " << fit;
      if (fit && !expected.empty() &&
          expected != testing::plain_breaks(words, body_width, {.last = last}))
        ++narrowed;
    }
  }
  EXPECT_GT(large, 25);
  EXPECT_GT(narrowed, 50);
}

// Words that fit on one line make one line, with and without `last`, as
// the plain programs break them and as break_lines() does: the formatter
// takes them so without breaking them (fit and justifying aside). At the
// width of their natural length and a little wider, from one word to a
// few dozen, with extra spaces and words of no width among them.
TEST(LineBreakingBreaks, WordsThatFitOnOneLineMakeOneLine) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    WordList words;
    const auto count = static_cast<std::size_t>(1 + random() % 30);
    random_lengths(random, count, 1 + static_cast<long>(random() % 12), 1 + random() % 4, words);
    const long body_width = natural_length(words, 0, count) + static_cast<long>(random() % 3);
    const bool last = random() % 2 == 0;
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<std::size_t> one_line{count};
    EXPECT_EQ(testing::plain_breaks(words, body_width, {.last = last}), one_line);
    ErrorMessage message;
    ASSERT_TRUE(break_lines(words, body_width, {.last = last}, message)) << message.text;
    EXPECT_EQ(breaks_of(words), one_line);
  }
}

// Paragraphs of more than 32768 words, far more than the others above,
// must choose the plain programs' breaks too.
TEST(LineBreakingSearch, LargeParagraphsBreakAsThePlainDynamicPrograms) {
  std::mt19937 random(32);
  auto pick = [&](unsigned long n) { return static_cast<long>(random() % n); };
  for (int round = 0; round < 6; ++round) {
    const auto count = static_cast<std::size_t>(32768 + pick(4000));
    const long longest_word = 1 + pick(12);
    WordList words;
    random_lengths(random, count, longest_word, 1 + static_cast<unsigned>(pick(8)), words);
    const long body_width = longest_word + pick(round < 3 ? 40 : 300);
    const bool last = round % 2 == 0;
    const bool fit = round < 3;
    SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(count) +
                 " words, width " + std::to_string(body_width) + (last ? " last" : "") +
                 (fit ? " fit" : ""));
    const std::vector<std::size_t> expected =
        testing::plain_breaks(words, body_width, {.fit = fit, .last = last});
    ErrorMessage message;
    ASSERT_EQ(break_lines(words, body_width, {.fit = fit, .last = last}, message),
              !expected.empty())
        << message.text;
    EXPECT_EQ(breaks_of(words), expected);
  }
}

// Justified breaking, with its stops at the need and the cost and its
// longest candidates found from sums, must choose the plain program's
// breaks on paragraphs of up to a few thousand words, at narrow and wide
// widths, with and without `last`, and fail where it fails.
TEST(LineBreakingSearch, JustifiedBreaksAsThePlainDynamicProgram) {
  std::mt19937 random(48);
  auto pick = [&](unsigned long n) { return static_cast<long>(random() % n); };
  int broken = 0;
  int failed = 0;
  for (int round = 0; round < 300; ++round) {
    const auto count = static_cast<std::size_t>(pick(3) == 0 ? pick(20) : pick(3000));
    const long longest_word =
        std::vector<long>{1, 2, 3, 5, 8, 13}[static_cast<std::size_t>(pick(6))];
    WordList words;
    random_lengths(random, count, longest_word,
                   std::vector<unsigned>{0, 3, 20}[static_cast<std::size_t>(pick(3))], words);
    const long body_width = longest_word + pick(pick(4) == 0 ? 300 : 40);
    const bool last = pick(2) == 0;
    SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(count) + " words up to " +
                 std::to_string(longest_word) + ", width " + std::to_string(body_width) +
                 (last ? " last" : ""));
    const std::vector<std::size_t> expected =
        testing::plain_justified_breaks(words, body_width, last);
    ErrorMessage message;
    const bool ok = break_justified(words, body_width, last, message);
    ASSERT_EQ(ok, !expected.empty() || count == 0) << message.text;
    if (!ok) {
      EXPECT_STREQ(message.text, "Cannot justify.\n");
      ++failed;
      continue;
    }
    EXPECT_EQ(breaks_of(words), expected);
    if (expected.size() > 1) ++broken;
  }
  EXPECT_GT(broken, 150);
  EXPECT_GT(failed, 10);
}

// The search that fit runs to decide whether a width reaches a shortest
// line, with queues of one and two intervals, which are full at most
// steps, and with the program's 64: a few cases by hand, then against the
// plain program on random paragraphs and widths, with least lines mostly
// around the best shortest line r (reached up to r, not above it), some
// anywhere up to the width.
TEST(LineBreakingSearch, LeastLongestLineWithAnyQueue) {
  struct Case {
    const char* words;
    long width;
    bool last;
    long least;
    long expected;
  };
  const Case cases[] = {
      // Only one word a line fits: [abc] is too short for 4.
      {"abcd abc abcde abcde", 5, false, 3, 5},
      {"abcd abc abcde abcde", 6, false, 4, -1},
      // Lines of one word each are the least longest; for 3, two pairs.
      {"aa bb cc dd", 5, false, 2, 2},
      {"aa bb cc dd", 5, false, 3, 5},
      // The final [c] counts for the longest line, but toward the least
      // only under `last`.
      {"aa bb c", 5, false, 5, 5},
      {"aa bb c", 5, true, 5, -1},
      {"aa bb c", 5, true, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.words) + ", width " + std::to_string(c.width) + ", least " +
                 std::to_string(c.least) + (c.last ? " last" : ""));
    TextWords text(c.words);
    std::size_t joins = 0;
    EXPECT_EQ(least_longest_line_with_queue<1>(text.list, c.width, c.last, c.least, joins),
              c.expected);
    EXPECT_EQ(least_longest_line_with_queue<2>(text.list, c.width, c.last, c.least, joins),
              c.expected);
    EXPECT_EQ(least_longest_line_with_queue<64>(text.list, c.width, c.last, c.least, joins),
              c.expected);
  }

  std::mt19937 random(61);
  auto pick = [&](unsigned long n) { return static_cast<long>(random() % n); };
  std::size_t joins_1 = 0;
  std::size_t joins_2 = 0;
  std::size_t joins_64 = 0;
  int reached = 0;
  int not_reached = 0;
  for (int round = 0; round < 1000; ++round) {
    const auto count = static_cast<std::size_t>(1 + (pick(4) == 0 ? pick(20) : 100 + pick(900)));
    const long longest_word =
        std::vector<long>{1, 2, 3, 5, 8, 13}[static_cast<std::size_t>(pick(6))];
    const unsigned extra_one_in = std::vector<unsigned>{0, 2, 5}[static_cast<std::size_t>(pick(3))];
    WordList words;
    random_lengths(random, count, longest_word, extra_one_in, words);
    const long width = longest_word + pick(pick(5) == 0 ? 300 : 60);
    const bool last = pick(2) == 0;
    const long r = testing::plain_best_shortest_line(words, width, last);
    const long least = pick(4) == 0 ? pick(static_cast<unsigned long>(width) + 1)
                                    : std::clamp(r + 2 - pick(5), 0L, width);
    SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(count) + " words up to " +
                 std::to_string(longest_word) + ", width " + std::to_string(width) + ", least " +
                 std::to_string(least) + (last ? " last" : ""));
    const long expected = testing::plain_least_longest_line(words, width, last, least);
    EXPECT_EQ(least_longest_line_with_queue<1>(words, width, last, least, joins_1), expected);
    EXPECT_EQ(least_longest_line_with_queue<2>(words, width, last, least, joins_2), expected);
    EXPECT_EQ(least_longest_line_with_queue<64>(words, width, last, least, joins_64), expected);
    // The definition's own consequence: reached exactly up to r.
    EXPECT_EQ(expected >= 0, least <= r);
    ++(expected >= 0 ? reached : not_reached);
  }
  EXPECT_GT(reached, 500);
  EXPECT_GT(not_reached, 200);
  // The full queue's join is taken many times with the small queues.
  EXPECT_GT(joins_1, 5000u);
  EXPECT_GT(joins_2, 300u);
}

}  // namespace
}  // namespace kox
