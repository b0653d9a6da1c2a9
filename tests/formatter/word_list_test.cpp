#include "formatter/word_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "testing/alloc_sweep.h"
#include "testing/toolkit.h"

namespace kox {
namespace {

struct Piece {
  std::string text;
  unsigned flags;
  bool operator==(const Piece&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << "[" << p.text << "]/" << p.flags;
}

// A paragraph's lines with the word list built from them.
struct Paragraph {
  testing::TextLines lines;
  AffixLengths affixes;
  WordList words;
  ErrorMessage message;

  Paragraph(std::vector<std::string> text, long prefix = 0, long suffix = 0, bool now = true)
      : lines(std::move(text)), affixes{prefix, suffix} {
    if (now) build();
  }

  ParagraphText text() const { return {lines.begin(), lines.end(), affixes}; }

  // Builds again, the old words replaced.
  bool build() {
    message = ErrorMessage{};
    return build_word_list(text(), words, message);
  }

  // Words in order with their texts, as the walk over the lines finds
  // them.
  std::vector<Piece> pieces() const {
    std::vector<Piece> out;
    WordTexts walk(text());
    for (const Word& w : words) {
      out.push_back({std::string(walk.next(w), static_cast<std::size_t>(w.len)), w.flags});
    }
    return out;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& p : pieces()) out.push_back(p.text);
    return out;
  }
};

struct BuildCase {
  const char* name;
  std::vector<std::string> lines;
  long prefix;
  long suffix;
  std::vector<std::string> words;
};

TEST(WordListBuild, CutsBodiesIntoWords) {
  const BuildCase cases[] = {
      {"indentation travels with the first word",
       {">    Hello world"},
       2,
       0,
       {"   Hello", "world"}},
      {"first word on a later line keeps that line's indentation",
       {"    ", "  Text more"},
       0,
       0,
       {"  Text", "more"}},
      {"runs of spaces separate, punctuation stays in words",
       {"(a)  b-c,   d."},
       0,
       0,
       {"(a)", "b-c,", "d."}},
      {"suffix excluded", {"> ab cd |", "> ef    !"}, 2, 1, {"ab", "cd", "ef"}},
      {"a line exactly prefix plus suffix long has an empty body", {"> |", ">  x |"}, 2, 1, {" x"}},
      {"all bodies blank", {"  ", "   "}, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Paragraph p(c.lines, c.prefix, c.suffix);
    EXPECT_STREQ(p.message.text, "");
    EXPECT_EQ(p.texts(), c.words);
  }
}

TEST(WordListBuild, NamesTheFirstLineTooShortAndKeepsEarlierWords) {
  Paragraph p({"abcdefgh", "abcdefg", "abcde", "a"}, 4, 2);
  EXPECT_STREQ(p.message.text, "Line 3 shorter than <prefix> + <suffix> = 4 + 2 = 6\n");
  EXPECT_EQ(p.texts(), (std::vector<std::string>{"ef", "e"}));
}

// The texts of `words`, found by the walk over the paragraph's lines.
std::vector<std::string> texts_of(const ParagraphText& paragraph, const WordList& words) {
  std::vector<std::string> out;
  WordTexts walk(paragraph);
  for (const Word& w : words) out.emplace_back(walk.next(w), static_cast<std::size_t>(w.len));
  return out;
}

TEST(WordListBuild, OutOfMemoryLeavesNoWordsAndNothingAllocated) {
  const testing::TextLines lines({"one two", "three four five"});
  const ParagraphText paragraph{lines.begin(), lines.end(), {}};
  long failures = testing::run_with_each_allocation_failing([&] {
    WordList words;
    ErrorMessage message;
    bool built = build_word_list(paragraph, words, message);
    EXPECT_EQ(built, !testing::failure_was_hit());
    EXPECT_STREQ(message.text, built ? "" : "Out of memory.\n");
    const std::vector<std::string> all{"one", "two", "three", "four", "five"};
    EXPECT_EQ(texts_of(paragraph, words), built ? all : std::vector<std::string>());
  });
  EXPECT_GE(failures, 1);
}

bool capitalized(const char* text) {
  return word_is_capitalized(text, static_cast<long>(std::strlen(text)));
}
bool ends_sentence(const char* text) {
  return word_ends_sentence(text, static_cast<long>(std::strlen(text)));
}

TEST(WordListTests, Capitalized) {
  for (const char* yes : {"Hello", "(Hello", "42nd", "1999", "\"Z"}) {
    EXPECT_TRUE(capitalized(yes)) << yes;
  }
  for (const char* no : {"hello", "(hello", "--", "\xC3\x89t\xC3\xA9"}) {
    EXPECT_FALSE(capitalized(no)) << no;
  }
}

TEST(WordListTests, EndsSentence) {
  for (const char* yes : {"end.", "end.)", "e.g.,", "x:", "7?", "Why?!", "(quoted.)", "3:"}) {
    EXPECT_TRUE(ends_sentence(yes)) << yes;
  }
  for (const char* no : {"end", ".", "?!", "(.)", "...", "end.x", "\xC3\xA9."}) {
    EXPECT_FALSE(ends_sentence(no)) << no;
  }
}

struct MarkCase {
  const char* name;
  std::vector<std::string> lines;
  long suffix;
  bool cap;
  std::vector<Piece> words;
};

TEST(WordListSentences, JoinsOrMarks) {
  const unsigned X = WORD_EXTRA_SPACE;
  const unsigned E = WORD_ENDS_SENTENCE;
  const MarkCase cases[] = {
      {"one space joins", {"ends. Next"}, 0, false, {{"ends. Next", 0}}},
      {"two spaces mark", {"ends.  Next"}, 0, false, {{"ends.", E}, {"Next", X}}},
      {"line end marks", {"ends.", "Next"}, 0, false, {{"ends.", E}, {"Next", X}}},
      {"line end before a suffix marks",
       {"ends.|", "Next|"},
       1,
       false,
       {{"ends.", E}, {"Next", X}}},
      {"lower case left alone", {"ends. next"}, 0, false, {{"ends.", E}, {"next", 0}}},
      {"cap joins any word", {"ends. next"}, 0, true, {{"ends. next", 0}}},
      {"cap marks any word", {"ends.  next"}, 0, true, {{"ends.", E}, {"next", X}}},
      {"joins chain", {"A. B. Cole"}, 0, false, {{"A. B. Cole", 0}}},
      {"joined word keeps the earlier mark and its own end",
       {"x.  Dr. Who?"},
       0,
       false,
       {{"x.", E}, {"Dr. Who?", X | E}}},
      {"capitalized behind punctuation", {"so.  (Then"}, 0, false, {{"so.", E}, {"(Then", X}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Paragraph p(c.lines, 0, c.suffix);
    mark_sentence_breaks(p.text(), p.words, c.cap);
    EXPECT_EQ(p.pieces(), c.words);
  }
}

TEST(WordListSentences, NeverJoinsAcrossLinesThatTouchInMemory) {
  // Two lines stored back to back, as the section store keeps them: the
  // second begins right after the first one's terminator, as if one space
  // away.
  char storage[] = "ends.\0Next";
  const TextLine lines[] = {{storage, 5}, {storage + 6, 4}};
  const ParagraphText paragraph{lines, lines + 2, {}};
  WordList words;
  ErrorMessage message;
  ASSERT_TRUE(build_word_list(paragraph, words, message));
  mark_sentence_breaks(paragraph, words, false);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1].flags, WORD_EXTRA_SPACE);
  EXPECT_EQ(words[1].len, 4);
}

TEST(WordListLongWords, CutsIntoPiecesOfTheBodyWidth) {
  Paragraph p({"x.  Abcdefghijklmnopqrstuvwxy.  Z 0123456789"});
  mark_sentence_breaks(p.text(), p.words, false);
  EXPECT_TRUE(handle_long_words(p.text(), p.words, 10, false, p.message));
  const unsigned X = WORD_EXTRA_SPACE;
  const unsigned E = WORD_ENDS_SENTENCE;
  const unsigned C = WORD_CONTINUES;
  EXPECT_EQ(p.pieces(), (std::vector<Piece>{{"x.", E},
                                            {"Abcdefghij", X},
                                            {"klmnopqrst", C},
                                            {"uvwxy.", E | C},
                                            {"Z", X},
                                            {"0123456789", 0}}));
}

TEST(WordListLongWords, AJoinedWordCutAtItsSpaceKeepsTheSpace) {
  // [Aa. Bb] is one word under guess; cut at 4 the second piece begins
  // with the space that the join holds, and the walk must not skip it.
  Paragraph p({"Aa. Bb cc"});
  mark_sentence_breaks(p.text(), p.words, false);
  EXPECT_TRUE(handle_long_words(p.text(), p.words, 3, false, p.message));
  EXPECT_EQ(p.texts(), (std::vector<std::string>{"Aa.", " Bb", "cc"}));
}

TEST(WordListLongWords, ReportShowsAtMost146Characters) {
  std::string long_word(200, 'a');
  for (int i = 0; i < 200; ++i) long_word[i] = static_cast<char>('a' + i % 26);
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"short " + long_word + " " + std::string(300, 'z'),
       "Word too long: " + long_word.substr(0, 146) + "\n"},
      {"abcdefghij klmnopqrstuvwxyz1234 x", "Word too long: klmnopqrstuvwxyz1234\n"},
      {"abcdefghij x", ""},
  };
  for (const auto& c : cases) {
    Paragraph p({c.text});
    auto before = p.texts();
    EXPECT_EQ(handle_long_words(p.text(), p.words, 10, true, p.message), c.message.empty());
    EXPECT_EQ(p.message.text, c.message);
    EXPECT_EQ(p.texts(), before);
  }
}

TEST(WordListLongWords, OutOfMemoryLeavesTheWordsAsTheyWere) {
  // Cut to a body width of 1, the words make more pieces than the room
  // reserved for the words of a line, which holds at most half its bytes
  // (rounded up) as words: 7 pieces from 9 bytes.
  const testing::TextLines lines({"ab cccc d"});
  const ParagraphText paragraph{lines.begin(), lines.end(), {}};
  std::vector<std::size_t> words_at_failure;
  words_at_failure.reserve(100);
  long failures = testing::run_with_each_allocation_failing([&] {
    WordList words;
    ErrorMessage message;
    bool done = build_word_list(paragraph, words, message) &&
                handle_long_words(paragraph, words, 1, false, message);
    EXPECT_EQ(done, !testing::failure_was_hit());
    if (!done) {
      EXPECT_STREQ(message.text, "Out of memory.\n");
      // Built or not: the words are whole, none of them cut.
      if (!words.empty()) {
        EXPECT_EQ(texts_of(paragraph, words), (std::vector<std::string>{"ab", "cccc", "d"}));
      }
      if (words_at_failure.size() < words_at_failure.capacity()) {
        words_at_failure.push_back(words.size());
      }
    } else {
      EXPECT_EQ(texts_of(paragraph, words),
                (std::vector<std::string>{"a", "b", "c", "c", "c", "c", "d"}));
    }
  });
  // Every allocation failed in turn: one while building, before any word
  // was stored, and one while cutting, with the three words built.
  EXPECT_GE(failures, 2);
  EXPECT_NE(std::find(words_at_failure.begin(), words_at_failure.end(), 0u),
            words_at_failure.end());
  EXPECT_NE(std::find(words_at_failure.begin(), words_at_failure.end(), 3u),
            words_at_failure.end());
}

}  // namespace
}  // namespace kox
