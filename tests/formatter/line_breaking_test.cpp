#include "formatter/line_breaking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kox {
namespace {

// Words given as one line of text, broken by the code under test; the
// result is read back as lines of words joined by single spaces.
struct Words {
  std::string text;
  char* line;
  const char* suffix_start = nullptr;
  WordList list;
  ErrorMessage message;

  explicit Words(std::string words) : text(std::move(words)), line(text.data()) {
    EXPECT_TRUE(build_word_list(&line, &line + 1, {}, &suffix_start, list, message));
  }

  Word* find(const char* word) {
    for (Word* w = list.first(); w != nullptr; w = w->next.get()) {
      if (std::string(w->text, static_cast<std::size_t>(w->len)) == word) return w;
    }
    return nullptr;
  }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const Word* w = list.first(); w != nullptr; w = w->break_at) {
      std::string line;
      for (const Word* v = w; v != w->break_at; v = v->next.get()) {
        if (v != w) line += ' ';
        line.append(v->text, static_cast<std::size_t>(v->len));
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
    bool broken = c.just ? break_justified(words.list, c.width, c.last, words.message)
                         : break_lines(words.list, c.width, c.fit, c.last, words.message);
    EXPECT_TRUE(broken);
    EXPECT_EQ(words.lines(), c.lines);
  }
}

TEST(LineBreakingBreaks, ExtraSpaceCountsOnlyInsideALine) {
  for (long width : {10L, 9L}) {
    Words words("aaa. Bbbb");
    words.find("Bbbb")->flags = WORD_EXTRA_SPACE;
    break_lines(words.list, width, false, false, words.message);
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
                         : break_lines(words.list, c.width, false, c.last, words.message);
    EXPECT_EQ(broken, *c.message == 0);
    EXPECT_STREQ(words.message.text, c.message);
  }
}

}  // namespace
}  // namespace kox
