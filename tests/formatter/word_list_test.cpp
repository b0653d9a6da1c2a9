#include "formatter/word_list.h"

#include <gtest/gtest.h>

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
  std::vector<const char*> suffix_starts;
  std::optional<WordList> words;
  ErrorMessage message;

  Paragraph(std::vector<std::string> text, long prefix = 0, long suffix = 0, bool now = true)
      : lines(std::move(text)), suffix_starts(lines.size(), nullptr) {
    words.emplace();
    if (now) build(prefix, suffix);
  }

  // Builds into a fresh list, the old one released.
  bool build(long prefix = 0, long suffix = 0) {
    message = ErrorMessage{};
    words.emplace();
    return build_word_list(lines.begin(), lines.end(), {prefix, suffix}, suffix_starts.data(),
                           *words, message);
  }

  // Words in order, also checking that the backward links and the tail
  // agree with the forward ones.
  std::vector<Piece> pieces() const {
    std::vector<Piece> out;
    const Word* before = words->head();
    for (const Word* w = words->first(); w != nullptr; before = w, w = w->next) {
      EXPECT_EQ(w->prev, before);
      out.push_back({std::string(w->text, static_cast<std::size_t>(w->len)), w->flags});
    }
    EXPECT_EQ(words->tail(), before);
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
  std::vector<long> suffix_offsets;
};

TEST(WordListBuild, CutsBodiesIntoWords) {
  const BuildCase cases[] = {
      {"indentation travels with the first word",
       {">    Hello world"},
       2,
       0,
       {"   Hello", "world"},
       {16}},
      {"first word on a later line keeps that line's indentation",
       {"    ", "  Text more"},
       0,
       0,
       {"  Text", "more"},
       {4, 11}},
      {"runs of spaces separate, punctuation stays in words",
       {"(a)  b-c,   d."},
       0,
       0,
       {"(a)", "b-c,", "d."},
       {14}},
      {"suffix excluded and recorded",
       {"> ab cd |", "> ef    !"},
       2,
       1,
       {"ab", "cd", "ef"},
       {8, 8}},
      {"a line exactly prefix plus suffix long has an empty body",
       {"> |", ">  x |"},
       2,
       1,
       {" x"},
       {2, 5}},
      {"all bodies blank", {"  ", "   "}, 0, 0, {}, {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Paragraph p(c.lines, c.prefix, c.suffix);
    EXPECT_STREQ(p.message.text, "");
    EXPECT_EQ(p.texts(), c.words);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(p.suffix_starts[i], p.lines.begin()[i] + c.suffix_offsets[i]) << "line " << i + 1;
    }
  }
}

TEST(WordListBuild, NamesTheFirstLineTooShortAndKeepsEarlierWords) {
  Paragraph p({"abcdefgh", "abcdefg", "abcde", "a"}, 4, 2);
  EXPECT_STREQ(p.message.text, "Line 3 shorter than <prefix> + <suffix> = 4 + 2 = 6\n");
  EXPECT_EQ(p.texts(), (std::vector<std::string>{"ef", "e"}));
}

TEST(WordListBuild, OutOfMemoryLeavesAWellLinkedList) {
  Paragraph p({"one two", "three four five"}, 0, 0, false);
  long failures = testing::run_with_each_allocation_failing([&p] {
    bool built = p.build();
    EXPECT_EQ(built, !testing::failure_was_hit());
    EXPECT_STREQ(p.message.text, built ? "" : "Out of memory.\n");
    p.pieces();         // checks the links
    p.words.emplace();  // releases the words before the leak check
  });
  EXPECT_GE(failures, 1);
}

Word word_of(const char* text) {
  return Word{text, nullptr, nullptr, nullptr, 0, static_cast<long>(std::strlen(text)), 0};
}

TEST(WordListTests, Capitalized) {
  for (const char* yes : {"Hello", "(Hello", "42nd", "1999", "\"Z"}) {
    EXPECT_TRUE(word_is_capitalized(word_of(yes))) << yes;
  }
  for (const char* no : {"hello", "(hello", "--", "\xC3\x89t\xC3\xA9"}) {
    EXPECT_FALSE(word_is_capitalized(word_of(no))) << no;
  }
}

TEST(WordListTests, EndsSentence) {
  for (const char* yes : {"end.", "end.)", "e.g.,", "x:", "7?", "Why?!", "(quoted.)", "3:"}) {
    EXPECT_TRUE(word_ends_sentence(word_of(yes))) << yes;
  }
  for (const char* no : {"end", ".", "?!", "(.)", "...", "end.x", "\xC3\xA9."}) {
    EXPECT_FALSE(word_ends_sentence(word_of(no))) << no;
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
    mark_sentence_breaks(*p.words, c.cap);
    EXPECT_EQ(p.pieces(), c.words);
  }
}

TEST(WordListSentences, NeverJoinsAcrossLinesThatTouchInMemory) {
  // Two lines stored back to back: the second begins right after the
  // first one's terminator, as if one space away.
  char storage[] = "ends.\0Next";
  char* lines[] = {storage, storage + 6};
  const char* suffix_starts[2];
  WordList words;
  ErrorMessage message;
  ASSERT_TRUE(build_word_list(lines, lines + 2, {}, suffix_starts, words, message));
  mark_sentence_breaks(words, false);
  ASSERT_NE(words.first(), words.tail());
  EXPECT_EQ(words.tail()->flags, WORD_EXTRA_SPACE);
  EXPECT_EQ(words.tail()->len, 4);
}

TEST(WordListLongWords, CutsIntoPiecesOfTheBodyWidth) {
  Paragraph p({"x.  Abcdefghijklmnopqrstuvwxy.  Z 0123456789"});
  mark_sentence_breaks(*p.words, false);
  EXPECT_TRUE(handle_long_words(*p.words, 10, false, p.message));
  const unsigned X = WORD_EXTRA_SPACE;
  const unsigned E = WORD_ENDS_SENTENCE;
  EXPECT_EQ(p.pieces(), (std::vector<Piece>{{"x.", E},
                                            {"Abcdefghij", X},
                                            {"klmnopqrst", 0},
                                            {"uvwxy.", E},
                                            {"Z", X},
                                            {"0123456789", 0}}));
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
    EXPECT_EQ(handle_long_words(*p.words, 10, true, p.message), c.message.empty());
    EXPECT_EQ(p.message.text, c.message);
    EXPECT_EQ(p.texts(), before);
  }
}

TEST(WordListLongWords, OutOfMemoryLeavesAWellLinkedList) {
  Paragraph p({"ab " + std::string(25, 'c') + " d"}, 0, 0, false);
  long failures = testing::run_with_each_allocation_failing([&p] {
    bool done = p.build() && handle_long_words(*p.words, 10, false, p.message);
    EXPECT_EQ(done, !testing::failure_was_hit());
    if (!done) {
      EXPECT_STREQ(p.message.text, "Out of memory.\n");
    } else {
      EXPECT_EQ(p.texts(),
                (std::vector<std::string>{"ab", "cccccccccc", "cccccccccc", "ccccc", "d"}));
    }
    p.pieces();         // checks the links
    p.words.emplace();  // releases the words before the leak check
  });
  // At least one allocation while building, one while cutting.
  EXPECT_GE(failures, 2);
}

}  // namespace
}  // namespace kox
