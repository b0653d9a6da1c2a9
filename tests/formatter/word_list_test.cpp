#include "formatter/word_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/unicode_properties.h"
#include "support/utf8.h"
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

  bool guess = false;  // build guessing sentence breaks
  bool cap = false;

  ParagraphText text() const { return {lines.begin(), lines.end(), affixes, false, guess, cap}; }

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

// A word's text and skip, as a byte-at-a-time reading of the bodies
// finds them.
using FoundWord = std::pair<std::string, unsigned>;

// The words of the bodies [prefix, length - suffix) of `lines`, read one
// byte at a time: runs of bytes other than the space; the first word of
// all takes its line's body from the start; the skip is the spaces since
// the word before on the same line, unknown for a line's first word.
std::vector<FoundWord> oracle_words(const std::vector<std::string>& lines, long prefix,
                                    long suffix) {
  std::vector<FoundWord> out;
  for (const std::string& line : lines) {
    const auto body_end = line.size() - static_cast<std::size_t>(suffix);
    std::size_t last_end = std::string::npos;
    for (auto i = static_cast<std::size_t>(prefix); i < body_end;) {
      if (line[i] == ' ') {
        ++i;
        continue;
      }
      std::size_t stop = i;
      while (stop < body_end && line[stop] != ' ') ++stop;
      const std::size_t from = out.empty() ? static_cast<std::size_t>(prefix) : i;
      unsigned skip = kSkipUnknown;
      if (last_end != std::string::npos && i - last_end < kSkipUnknown) {
        skip = static_cast<unsigned>(i - last_end);
      }
      out.push_back({line.substr(from, stop - from), skip});
      last_end = stop;
      i = stop;
    }
  }
  return out;
}

// The word splitting reads eight bytes at a time; bodies of every length
// around the chunk boundaries, with bytes from 128 up, tabs and runs of
// spaces (up to and past the skip's limit), must give the words that a
// byte-at-a-time reading gives. Large paragraphs are counted before they
// are split, which is the same reading again.
TEST(WordListBuild, SplitsAsAByteAtATimeReading) {
  std::mt19937 random(8);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    const long prefix = pick(3);
    const long suffix = pick(2);
    std::vector<std::string> lines(static_cast<std::size_t>(1 + pick(4)));
    for (std::string& line : lines) {
      line.assign(static_cast<std::size_t>(prefix), '>');
      const int length = pick(8) == 0 ? pick(300) : pick(26);
      const int spaces = 1 + pick(10);  // of every 10 bytes, so some bodies are mostly spaces
      for (int k = 0; k < length; ++k) {
        const int r = pick(10);
        char c = 'a' + static_cast<char>(pick(26));
        if (r < spaces) {
          c = ' ';
        } else if (r == 9) {
          c = pick(2) == 0 ? '\t' : static_cast<char>(128 + pick(128));
        }
        line += c;
      }
      if (pick(40) == 0) line.append(static_cast<std::size_t>(250 + pick(10)), ' ');
      if (pick(40) == 0) line += "x";
      line.append(static_cast<std::size_t>(suffix), '|');
    }
    if (round % 500 == 0) {
      // Past the bound up to which words are not counted first.
      lines.push_back(std::string(static_cast<std::size_t>(prefix), '>') + std::string(30000, ' ') +
                      "a b  c" + std::string(13, ' ') +
                      std::string(static_cast<std::size_t>(suffix), '|'));
      for (int k = 0; k < 6000; ++k) lines.back().insert(lines.back().size() - 1 - suffix, "ab ");
    }
    Paragraph p(lines, prefix, suffix);
    ASSERT_STREQ(p.message.text, "");
    std::vector<FoundWord> found;
    WordTexts walk(p.text());
    for (const Word& w : p.words) {
      found.push_back({std::string(walk.next(w), static_cast<std::size_t>(w.len)), w.skip});
    }
    ASSERT_EQ(found, oracle_words(lines, prefix, suffix));
  }
}

bool capitalized(const char* text) {
  return word_is_capitalized<ByteStepper>(text, static_cast<long>(std::strlen(text)));
}
bool ends_sentence(const char* text) {
  return word_ends_sentence<ByteStepper>(text, static_cast<long>(std::strlen(text)));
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
    Paragraph p(c.lines, 0, c.suffix, false);
    p.guess = true;
    p.cap = c.cap;
    ASSERT_TRUE(p.build());
    EXPECT_EQ(p.pieces(), c.words);
  }
}

TEST(WordListSentences, NeverJoinsAcrossLinesThatTouchInMemory) {
  // Two lines stored back to back, as the section store keeps them: the
  // second begins right after the first one's terminator, as if one space
  // away.
  char storage[] = "ends.\0Next";
  const TextLine lines[] = {{storage, 5}, {storage + 6, 4}};
  const ParagraphText paragraph{lines, lines + 2, {}, false, true};
  WordList words;
  ErrorMessage message;
  ASSERT_TRUE(build_word_list(paragraph, words, message));
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1].flags, WORD_EXTRA_SPACE);
  EXPECT_EQ(words[1].len, 4);
}

TEST(WordListLongWords, CutsIntoPiecesOfTheBodyWidth) {
  Paragraph p({"x.  Abcdefghijklmnopqrstuvwxy.  Z 0123456789"}, 0, 0, false);
  p.guess = true;
  ASSERT_TRUE(p.build());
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
  Paragraph p({"Aa. Bb cc"}, 0, 0, false);
  p.guess = true;
  ASSERT_TRUE(p.build());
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

// ---- the UTF-8 mode: affixes in characters, lengths in columns ----

struct Utf8Word {
  std::string text;
  long len;
  unsigned flags;
  bool operator==(const Utf8Word&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Utf8Word& w) {
  return out << "[" << w.text << "]/" << w.len << "/" << w.flags;
}

// The words of a UTF-8 paragraph with their texts (by their byte lengths),
// columns and flags.
std::vector<Utf8Word> utf8_words(const ParagraphText& paragraph, const WordList& words) {
  std::vector<Utf8Word> out;
  WordTexts walk(paragraph);
  for (std::size_t k = 0; k < words.size(); ++k) {
    const long bytes = words.bytes(k);
    out.push_back({std::string(walk.next(words[k], bytes), static_cast<std::size_t>(bytes)),
                   words[k].len, words[k].flags});
  }
  return out;
}

TEST(WordListUtf8, AffixesInCharactersAndLengthsInColumns) {
  // Prefix 2 characters: "│ " (4 bytes) and "# " (2 bytes); suffix 1.
  const testing::TextLines lines(
      {"\xE2\x94\x82 Gr\xC3\xB6\xC3\x9F"
       "e \xE6\xBC\xA2\xE5\xAD\x97|",
       "#  e\xCC\x81t\xC3\xA9 x\xE2\x94\x82"});
  const ParagraphText paragraph{lines.begin(), lines.end(), {2, 1}, true};
  WordList words;
  ErrorMessage message;
  ASSERT_TRUE(build_word_list(paragraph, words, message));
  ASSERT_TRUE(words.has_bytes());
  EXPECT_EQ(utf8_words(paragraph, words), (std::vector<Utf8Word>{{"Gr\xC3\xB6\xC3\x9F"
                                                                  "e",
                                                                  5, 0},
                                                                 {"\xE6\xBC\xA2\xE5\xAD\x97", 4, 0},
                                                                 {"e\xCC\x81t\xC3\xA9", 3, 0},
                                                                 {"x", 1, 0}}));
  EXPECT_EQ(words.longest(), 5);

  // [Maß] is 3 characters (4 bytes): shorter than 2 + 2.
  const testing::TextLines short_lines({"ab cd", "Ma\xC3\x9F"});
  ASSERT_FALSE(
      build_word_list({short_lines.begin(), short_lines.end(), {2, 2}, true}, words, message));
  EXPECT_STREQ(message.text, "Line 2 shorter than <prefix> + <suffix> = 2 + 2 = 4\n");
}

TEST(WordListUtf8, AsciiParagraphKeepsNoByteLengths) {
  const testing::TextLines lines({"> plain words", "> only"});
  WordList words;
  ErrorMessage message;
  ASSERT_TRUE(build_word_list({lines.begin(), lines.end(), {2, 0}, true}, words, message));
  EXPECT_FALSE(words.has_bytes());
  EXPECT_EQ(words.size(), 3u);
}

TEST(WordListUtf8, LongWordsAreCutBetweenCharacters) {
  struct Case {
    const char* name;
    std::string line;
    long width;
    std::vector<Utf8Word> pieces;
  };
  const std::string kan = "\xE6\xBC\xA2";   // 漢, 2 columns
  const std::string ji = "\xE5\xAD\x97";    // 字
  const std::string e_acute = "e\xCC\x81";  // 1 column, 3 bytes
  const Case cases[] = {
      {"a wide character that would cross the width starts the next piece",
       "ab" + kan + "c",
       3,
       {{"ab", 2, 0}, {kan + "c", 3, WORD_CONTINUES}}},
      {"as many whole characters as fit",
       "abc" + kan + ji,
       6,
       {{"abc" + kan, 5, 0}, {ji, 2, WORD_CONTINUES}}},
      {"a mark stays with its base",
       "r" + e_acute + e_acute + "lection",
       8,
       {{"r" + e_acute + e_acute + "lecti", 8, 0}, {"on", 2, WORD_CONTINUES}}},
      {"a character wider than the body is a piece by itself, counted as the body width",
       kan + "a",
       1,
       {{kan, 1, WORD_WIDER}, {"a", 1, WORD_CONTINUES}}},
      {"and stays whole when it is the last",
       "a" + kan,
       1,
       {{"a", 1, 0}, {kan, 1, WORD_CONTINUES | WORD_WIDER}}},
      {"a lone wide character is not cut at all", kan, 1, {{kan, 1, WORD_WIDER}}},
      {"words that fit are left alone, ASCII ones cut by bytes",
       "x" + kan + " abcdefg",
       3,
       {{"x" + kan, 3, 0}, {"abc", 3, 0}, {"def", 3, WORD_CONTINUES}, {"g", 1, WORD_CONTINUES}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::TextLines lines({c.line});
    const ParagraphText paragraph{lines.begin(), lines.end(), {}, true};
    WordList words;
    ErrorMessage message;
    ASSERT_TRUE(build_word_list(paragraph, words, message));
    ASSERT_TRUE(handle_long_words(paragraph, words, c.width, false, message));
    EXPECT_EQ(utf8_words(paragraph, words), c.pieces);
  }
}

TEST(WordListLongWords, RoomTakenWithTheWordsHoldsThePiecesAndChangesNoWord) {
  // Paragraphs of more words than are reserved without counting, with
  // long words among them, built with the cutting width (room for the
  // pieces taken at once) and without it: the words cut are the same, and
  // with the room the words never move to another array while they are
  // cut. The UTF-8 paragraphs hold wide characters and marks, whose pieces
  // have the fewest bytes for their columns.
  const std::string kan = "\xE6\xBC\xA2";  // 漢, 2 columns
  const std::string mark = "\xCC\x81";     // a combining mark, no column
  std::mt19937 random(20);
  for (int round = 0; round < 12; ++round) {
    const bool utf8 = round % 2 == 1;
    const long width = 1 + static_cast<long>(random() % 12);
    std::vector<std::string> text;
    for (int line = 0; line < 700; ++line) {
      std::string body;
      for (int w = 0; w < 20; ++w) {
        const long length = random() % 8 == 0 ? 1 + static_cast<long>(random() % 40) : 1;
        if (!body.empty()) body += random() % 4 == 0 ? "  " : " ";
        for (long c = 0; c < length; ++c) {
          const unsigned pick = random() % 6;
          body += !utf8 || pick < 3 ? std::string(1, static_cast<char>('a' + pick))
                  : pick < 5        ? kan
                                    : "e" + mark;
        }
      }
      text.push_back(body);
    }
    SCOPED_TRACE("round " + std::to_string(round) + ", width " + std::to_string(width));
    const testing::TextLines lines(text);
    const ParagraphText paragraph{lines.begin(), lines.end(), {}, utf8};
    std::vector<Utf8Word> cut[2];
    for (int with_room = 0; with_room < 2; ++with_room) {
      WordList words;
      ErrorMessage message;
      words.set_cut_width(with_room == 1 ? width : 0);
      ASSERT_TRUE(build_word_list(paragraph, words, message));
      ASSERT_GT(words.size(), 10000u);
      const Word* before = words.begin();
      ASSERT_TRUE(handle_long_words(paragraph, words, width, false, message));
      if (with_room == 1) {
        EXPECT_EQ(words.begin(), before);
      }
      cut[with_room] = utf8_words(paragraph, words);
    }
    EXPECT_TRUE(cut[0] == cut[1]);
  }
}

TEST(WordListUtf8, TooLongReportQuotesWholeCharacters) {
  std::string line = "ok ";
  for (int k = 0; k < 50; ++k) line += "\xE6\xBC\xA2";
  const testing::TextLines lines({line});
  const ParagraphText paragraph{lines.begin(), lines.end(), {}, true};
  WordList words;
  ErrorMessage message;
  ASSERT_TRUE(build_word_list(paragraph, words, message));
  ASSERT_FALSE(handle_long_words(paragraph, words, 72, true, message));
  // 146 bytes would end inside the 49th character: 48 are shown.
  EXPECT_EQ(std::string(message.text), "Word too long: " + line.substr(3, 144) + "\n");
}

TEST(WordListUtf8, SentenceTestsByCharacterClass) {
  struct Case {
    const char* word;
    bool capitalized;
    bool ends_sentence;
  };
  const Case cases[] = {
      {"\xC3\x96lmann.", true, true},         // Ölmann.
      {"\xE2\x80\x9C\xC3\x9C", true, false},  // “Ü
      {"\xE6\x9D\xB1.", false, true},         // 東. (a letter without case)
      {"\xEF\xBC\x93", true, false},          // ３ counts like a digit
      {"\xCA\xB0"
       "a",
       false, false},                              // ʰa (Lm)
      {"a.\xCC\x81", false, true},                 // "." with a mark is still "."
      {"\xE6\x9D\xB1\xE3\x80\x82", false, false},  // 東。 fullwidth stop is no terminator
      {"\xE2\x80\x94.", false, false},             // —. no letter before the stop
  };
  for (const Case& c : cases) {
    const long bytes = static_cast<long>(std::strlen(c.word));
    EXPECT_EQ(word_is_capitalized<Utf8Stepper>(c.word, bytes), c.capitalized) << c.word;
    EXPECT_EQ(word_ends_sentence<Utf8Stepper>(c.word, bytes), c.ends_sentence) << c.word;
  }
}

// The sentence classes read plainly: forward, a character (or, in the
// byte mode, a byte) at a time, each decoded and classed by its base.
enum class Plain { other, upper, lower, terminator };

std::vector<Plain> plain_classes(const std::string& word, bool utf8) {
  std::vector<Plain> classes;
  const char* end = word.data() + word.size();
  for (const char* p = word.data(); p < end;) {
    const char32_t c = utf8 ? utf8_decode(p, end).code_point : static_cast<unsigned char>(*p);
    Plain plain = Plain::other;
    if (c == '.' || c == '?' || c == '!' || c == ':') {
      plain = Plain::terminator;
    } else if (c < 0x80) {
      if (c >= 'a' && c <= 'z') plain = Plain::lower;
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) plain = Plain::upper;
    } else if (utf8) {
      const CharClass cc = char_class(c);
      if (cc == CharClass::lower) plain = Plain::lower;
      if (cc == CharClass::upper || cc == CharClass::digit) plain = Plain::upper;
    }
    classes.push_back(plain);
    p += utf8 ? char_step(p, end).length : 1;
  }
  return classes;
}

bool is_letter(Plain c) {
  return c == Plain::upper || c == Plain::lower;
}

TEST(WordListTests, SentenceTestsMatchAPlainForwardReading) {
  const char* const pieces[] = {"a",
                                "Z",
                                "7",
                                ".",
                                "?",
                                ":",
                                ")",
                                ",",
                                " ",
                                "\xC3\xA9",
                                "\xC3\x89",
                                "\xE6\x9D\xB1",
                                "\xCC\x81",
                                "\xE3\x80\x82",
                                "\xEF\xBC\x93",
                                "\x80",
                                "\xC3"};
  std::mt19937 random(16);
  for (int k = 0; k < 20000; ++k) {
    std::string word;
    const auto count = 1 + random() % 6;
    for (unsigned j = 0; j < count; ++j) word += pieces[random() % std::size(pieces)];
    for (const bool utf8 : {false, true}) {
      const std::vector<Plain> classes = plain_classes(word, utf8);
      const auto first = std::find_if(classes.begin(), classes.end(), is_letter);
      const bool capitalized = first != classes.end() && *first == Plain::upper;
      const auto last =
          std::find_if(classes.rbegin(), classes.rend(), [](Plain c) { return c != Plain::other; });
      const bool ends = last != classes.rend() && *last == Plain::terminator &&
                        std::any_of(last + 1, classes.rend(), is_letter);
      const long bytes = static_cast<long>(word.size());
      const bool got_capitalized = utf8 ? word_is_capitalized<Utf8Stepper>(word.data(), bytes)
                                        : word_is_capitalized<ByteStepper>(word.data(), bytes);
      const bool got_ends = utf8 ? word_ends_sentence<Utf8Stepper>(word.data(), bytes)
                                 : word_ends_sentence<ByteStepper>(word.data(), bytes);
      ASSERT_EQ(got_capitalized, capitalized) << word << " utf8 " << utf8;
      ASSERT_EQ(got_ends, ends) << word << " utf8 " << utf8;
    }
  }
}

}  // namespace
}  // namespace kox
