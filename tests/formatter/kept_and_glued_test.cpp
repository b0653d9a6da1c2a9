// Paragraphs under k (words kept whole) and m (no line starts a block),
// list items and line ends, through the reformatter's entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formatter/output_lines.h"
#include "formatter/safe_line_starts.h"
#include "formatter/word_list.h"
#include "support/block_markers.h"
#include "support/byte_class.h"
#include "testing/alloc_hook.h"
#include "testing/alloc_sweep.h"
#include "testing/toolkit.h"

namespace kox {
namespace {

using Lines = std::vector<std::string>;

struct Paragraph {
  Lines input;
  ParagraphAffixes affixes;
  FormatOptions options;
  LineEnds ends;
};

struct Written {
  bool done = false;
  std::string text;
  std::string message;
};

Written format(const Paragraph& p) {
  testing::TextLines lines(p.input);
  ErrorMessage message;
  auto out = std::make_unique<OutStream>();
  Written written;
  written.text.reserve(1 << 16);
  outstream_open_string(*out, &written.text);
  {
    WordList words;
    written.done = format_paragraph({lines.begin(), lines.end()}, p.affixes, p.options, p.ends,
                                    words, *out, message);
  }
  out->flush();
  written.message = message.text;
  return written;
}

FormatOptions options(long width) {
  return FormatOptions{.width = width};
}

TEST(KeepWordsTest, LongWordStandsWholeOnItsOwnLine) {
  const std::string url = "https://example.com/a/very/long/path/that/exceeds/the/width";
  struct Case {
    const char* name;
    Paragraph paragraph;
    std::string output;
  };
  FormatOptions k = options(40);
  k.keep_words = true;
  FormatOptions cut = options(40);
  FormatOptions justify = options(20);
  justify.keep_words = justify.just = true;
  FormatOptions report = options(10);
  report.keep_words = report.Report = true;
  const Case cases[] = {
      {"kept", {{"See " + url + " for details."}, {}, k, {}}, "See\n" + url + "\nfor details.\n"},
      {"cut without k",
       {{"See " + url + " for details."}, {}, cut, {}},
       "See\nhttps://example.com/a/very/long/path/tha\nt/exceeds/the/width for details.\n"},
      // The runs before and after the long word are broken on their own;
      // the one before ends as a final line, not justified.
      {"justified runs",
       {{"aa bb cc https://example.com/a/very/long/path dd ee ff gg hh ii jj kk"}, {}, justify, {}},
       "aa bb cc\nhttps://example.com/a/very/long/path\ndd ee ff gg hh ii jj\nkk\n"},
      // Nothing is cut, so R has nothing to report.
      {"R with k", {{"ab https://x.org/long cd"}, {}, report, {}}, "ab\nhttps://x.org/long\ncd\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Written got = format(c.paragraph);
    EXPECT_TRUE(got.done) << got.message;
    EXPECT_EQ(got.text, c.output);
  }
}

// Under t the border moves to the longest ordinary line, 5 here: the long
// word's line is wider and its border follows it.
TEST(KeepWordsTest, TouchIgnoresTheLongLine) {
  FormatOptions o = options(20);
  o.keep_words = o.touch = true;
  const Written got = format(
      {{"aa bb https://example.com/long/path |", "cc |"}, ParagraphAffixes{.suffix = 2}, o, {}});
  EXPECT_TRUE(got.done) << got.message;
  EXPECT_EQ(got.text, "aa bb |\nhttps://example.com/long/path |\ncc    |\n");
}

// Under u the width counts columns: 漢字漢字 takes 8 of a body of 6.
TEST(KeepWordsTest, WideCharactersCountColumns) {
  FormatOptions o = options(6);
  o.keep_words = o.utf8 = true;
  const Written got = format({{"ab 漢字漢字 cd"}, {}, o, {}});
  EXPECT_TRUE(got.done) << got.message;
  EXPECT_EQ(got.text, "ab\n漢字漢字\ncd\n");
}

TEST(SafeLineStartsTest, WordsThatWouldStartABlock) {
  for (const char* word : {"-",
                           "*",
                           "+",
                           "1.",
                           "12)",
                           "123456789.",
                           "#",
                           "######",
                           "=",
                           "===",
                           "--",
                           ">",
                           ">x",
                           "|",
                           "|a|",
                           "```",
                           "```sh",
                           "~~~",
                           "a)",
                           "(iv)",
                           "(a)",
                           "(12)",
                           "•",
                           "@param",
                           "\\return",
                           ":raises",
                           "..",
                           "x:",
                           "self.size:",
                           "Args:",
                           "<div>",
                           "</P>",
                           "<table",
                           "<!--",
                           "<?php",
                           "<!DOCTYPE",
                           "<![CDATA[x",
                           "<pre>",
                           "<script>",
                           "\\param[in]",
                           "@return:",
                           "@param{x}",
                           "@num_of_cmds:",
                           "@X86_PC:"}) {
    EXPECT_TRUE(starts_block(word, static_cast<long>(std::string(word).size()))) << word;
  }
  for (const char* word : {"-x",          "1.5",        "#1",           "#######",
                           "~~",          "``",         "1234567890.",  "*x",
                           "+1",          ".",          "x-",           "\\c",
                           "@x",          "A.",         "e.g.",         "(x1)",
                           "...",         "a:b",        "(int):",       "x-y:",
                           "<b>",         "</pre>",     "<divx>",       "<p,",
                           "<",           ":func:`f`,", ":py:meth:`g`", "<!",
                           "<!-",         "<![x",       "<!x",          "@google-cloud/x",
                           "@types/node", "@user's",    "\\x.y",        "\\x41"}) {
    EXPECT_FALSE(starts_block(word, static_cast<long>(std::string(word).size()))) << word;
  }
}

// The test of starts_block() written from its definition alone, with no
// look at the first byte before the rest.
bool plain_starts_block(const std::string& word) {
  const long bytes = static_cast<long>(word.size());
  const char* text = word.data();
  auto all = [&](char c) { return word.find_first_not_of(c) == std::string::npos; };
  if (bytes == 0) return false;
  return text[0] == '>' || text[0] == '|' || list_marker(text, 0, bytes).bytes == bytes ||
         doc_tag_at(text, 0, bytes) || all('-') || all('=') || (bytes <= 6 && all('#')) ||
         word == ".." || (bytes >= 3 && (word.starts_with("```") || word.starts_with("~~~"))) ||
         entry_word(text, bytes);
}

// Random short words of the bytes that markers are made of, with letters
// of both cases and a byte of [•] among them.
TEST(SafeLineStartsTest, AgreesWithThePlainTest) {
  std::mt19937 random(11);
  const std::string alphabet = "-*+.)(#=>|`~@\\:_aivxZ09 \xE2\x80\xA2";
  for (int round = 0; round < 50000; ++round) {
    std::string word(random() % 6, ' ');
    for (char& c : word) c = alphabet[random() % alphabet.size()];
    if (random() % 8 == 0) word = "\xE2\x80\xA2" + word.substr(0, word.size() / 2);
    ASSERT_EQ(starts_block(word.data(), static_cast<long>(word.size())), plain_starts_block(word))
        << "[" << word << "]";
  }
}

// build_word_list() marks the words that would start a block as it makes
// them, joined words (under g) for their whole text; mark_block_starts()
// finds them again on the texts of the finished words. Random paragraphs
// of marker-like words, with and without g and multi-byte text, in lines
// with a prefix, are marked alike both ways.
TEST(SafeLineStartsTest, WordsAreMarkedAsTheirTextsSay) {
  const char* const pieces[] = {
      "a.",   "a)",   "1.", "12)", "(i)", "-",     "*",      "+",        "#",  "##",
      "=",    "--",   ">x", "|",   "```", "~~~",   "@param", "\\return", "..", "\xE2\x80\xA2",
      "Word", "end.", "A.", "B.",  "x",   "(see)", "漢字"};
  std::mt19937 random(29);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> text(1 + random() % 4);
    for (std::string& line : text) {
      line = "> ";
      const int count = 1 + static_cast<int>(random() % 6);
      for (int i = 0; i < count; ++i) {
        line += pieces[random() % std::size(pieces)];
        line += random() % 4 == 0 ? "  " : " ";
      }
      line += "z";
    }
    SCOPED_TRACE(::testing::PrintToString(text));
    testing::TextLines lines(text);
    const bool utf8 = random() % 2 == 0;
    const ParagraphText paragraph{.first = lines.begin(),
                                  .end = lines.end(),
                                  .affixes = {2, 0},
                                  .utf8 = utf8,
                                  .guess = random() % 2 == 0,
                                  .cap = random() % 4 == 0,
                                  .block_starts = true};
    WordList words;
    ErrorMessage message;
    ASSERT_TRUE(build_word_list(paragraph, words, message));
    std::vector<unsigned char> made;
    for (const Word& w : words) made.push_back(w.flags & WORD_STARTS_BLOCK);
    mark_block_starts(paragraph, words);
    for (std::size_t k = 0; k < words.size(); ++k) {
      EXPECT_EQ(made[k], words[k].flags & WORD_STARTS_BLOCK) << k;
    }
    if (::testing::Test::HasFailure()) break;
  }
}

// At width 10 the best breaking of [see - the 1. list] is [see - the] and
// [1. list], whose second line would read as a list item; under m [-]
// and [1.] stay with the word before them.
TEST(SafeLineStartsTest, NoLineStartsWithAMarker) {
  FormatOptions o = options(10);
  EXPECT_EQ(format({{"see - the 1. list"}, {}, o, {}}).text, "see - the\n1. list\n");
  o.structure = true;
  EXPECT_EQ(format({{"see - the 1. list"}, {}, o, {}}).text, "see -\nthe 1.\nlist\n");
  // A marker that cannot join the word before within the width is left
  // free, so that the paragraph can still be broken.
  o.width = 4;
  EXPECT_EQ(format({{"abcd -"}, {}, o, {}}).text, "abcd\n-\n");
}

// Nor does a line end so that it reads otherwise the next time. At width
// 10 [x $< | grep y |] breaks best as [x $< |] and [grep y |], whose
// shared ending [ |] would read as a right border; under m [grep] stays
// with the [|] before it, which only the last line may end in. At width 7
// [see C:\ for it] would end its first line in a backslash, a hard line
// break the next time.
TEST(SafeLineStartsTest, NoLineEndsLikeTheLastOrInABackslash) {
  FormatOptions o = options(10);
  EXPECT_EQ(format({{"x $< | grep y |"}, {}, o, {}}).text, "x $< |\ngrep y |\n");
  o.structure = true;
  EXPECT_EQ(format({{"x $< | grep y |"}, {}, o, {}}).text, "x\n$< | grep\ny |\n");
  // A last word with a letter makes no border.
  EXPECT_EQ(format({{"x $< | grep y |z"}, {}, o, {}}).text, "x $< |\ngrep y |z\n");
  o.width = 7;
  EXPECT_EQ(format({{"see C:\\ for it"}, {}, o, {}}).text, "see\nC:\\ for\nit\n");
  o.structure = false;
  EXPECT_EQ(format({{"see C:\\ for it"}, {}, o, {}}).text, "see C:\\\nfor it\n");
}

// The gluing written from its definition alone: every word's text read,
// each tested in full. The paragraph's border word is its last word when
// the paragraph has no suffix and that word holds no letter, digit or
// byte beyond ASCII.
std::vector<bool> glue_by_texts(const ParagraphText& paragraph, const WordList& words,
                                long body_width, bool keep_words) {
  std::string border;
  if (paragraph.affixes.suffix == 0) {
    const TextLine& last = paragraph.end[-1];
    std::string line(last.text, static_cast<std::size_t>(last.length));
    line.erase(line.find_last_not_of(" \r") + 1);
    border = line.substr(line.rfind(' ') + 1);
    for (const char c : border) {
      if (static_cast<unsigned char>(c) >= 128 || byte_is_alnum(static_cast<unsigned char>(c))) {
        border.clear();
      }
    }
  }
  WordTexts texts(paragraph);
  std::vector<bool> glued;
  bool after_bad_end = false;
  long run = 0;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const Word& w = words[k];
    const long bytes = words.bytes(k);
    const std::string text(texts.next(w, bytes), static_cast<std::size_t>(bytes));
    const long joined = run + gap_before(w) + w.len;
    const bool entry = entry_word(text.data(), bytes);
    const bool glue = k > 0 && (w.flags & WORD_CONTINUES) == 0 &&
                      (after_bad_end || starts_block(text.data(), bytes)) &&
                      (joined <= body_width || (keep_words && (after_bad_end || !entry)));
    glued.push_back(glue);
    run = glue ? joined : w.len;
    after_bad_end = (text.back() == '\\' && (bytes == 1 || text[text.size() - 2] != '\\')) ||
                    (!border.empty() && text == border);
  }
  return glued;
}

// glue_block_starts() reads the texts only where a line may end badly or
// an entry's name decides, and otherwise goes by the marks made with the
// words (made again on the pieces of cut words). Random paragraphs of
// markers, entries' names, backslashes, border-like marks and long words,
// with and without a suffix, under k and not, are glued alike both ways.
TEST(SafeLineStartsTest, GluesAsEveryTextRead) {
  const char* const pieces[] = {"word",    "Text",
                                "a.",      "1.",
                                "-",       "*",
                                "x:",      "Args:",
                                "self.x:", "C:\\",
                                "\\",      "\\\\",
                                "|",       "--",
                                "=",       "#",
                                "@param",  ">x",
                                "```",     "(see)",
                                "漢字",    "https://example.com/long/path",
                                "a\\b",    "end."};
  std::mt19937 random(31);
  for (int round = 0; round < 4000; ++round) {
    const bool suffix = random() % 4 == 0;
    std::vector<std::string> text(1 + random() % 3);
    for (std::string& line : text) {
      const int count = 1 + static_cast<int>(random() % 7);
      for (int i = 0; i < count; ++i) {
        if (i > 0) line += random() % 5 == 0 ? "  " : " ";
        line += pieces[random() % std::size(pieces)];
      }
      line += suffix ? " }" : random() % 6 == 0 ? " " : "";
    }
    SCOPED_TRACE(::testing::PrintToString(text));
    testing::TextLines lines(text);
    const bool keep_words = random() % 2 == 0;
    const long width = 3 + static_cast<long>(random() % 20);
    const ParagraphText paragraph{.first = lines.begin(),
                                  .end = lines.end(),
                                  .affixes = {0, suffix ? 2 : 0},
                                  .utf8 = random() % 2 == 0,
                                  .guess = random() % 2 == 0,
                                  .block_starts = true};
    WordList words;
    ErrorMessage message;
    ASSERT_TRUE(build_word_list(paragraph, words, message));
    if (!keep_words && words.longest() > width) {
      ASSERT_TRUE(handle_long_words(paragraph, words, width, false, message));
      mark_block_starts(paragraph, words);
    }
    const std::vector<bool> want = glue_by_texts(paragraph, words, width, keep_words);
    const bool any = glue_block_starts(paragraph, words, width, keep_words);
    std::vector<bool> got;
    for (const Word& w : words) got.push_back((w.flags & WORD_GLUED) != 0);
    ASSERT_EQ(got, want) << "width " << width << (keep_words ? " k" : "");
    ASSERT_EQ(any, std::find(want.begin(), want.end(), true) != want.end());
  }
}

// A list item's later lines keep the first line's share of the prefix,
// the leader, and hang under the text, whatever the input's later lines
// held (here the lazy continuation [three four]).
TEST(ItemLayoutTest, LaterLinesHangUnderTheText) {
  const ParagraphAffixes item{.first_prefix_len = 3, .prefix = 5, .item = true};
  EXPECT_EQ(format({{" * - one two three four five six", " * seven"}, item, options(20), {}}).text,
            " * - one two three\n *   four five six\n *   seven\n");
  const ParagraphAffixes bare{.prefix = 2, .item = true};
  EXPECT_EQ(format({{"- one two", "three four"}, bare, options(12), {}}).text,
            "- one two\n  three four\n");
}

TEST(LineEndsTest, CrLfAndTail) {
  const bool crlf[] = {true, false};
  EXPECT_EQ(format({{"one two", "three"}, {}, options(20), LineEnds{.crlf = crlf}}).text,
            "one two three\r\n");
  // Each output line ends as the input line it takes its prefix from.
  EXPECT_EQ(format({{"one two", "three"}, {}, options(6), LineEnds{.crlf = crlf}}).text,
            "one\r\ntwo\nthree\n");
  EXPECT_EQ(format({{"one two", "three"},
                    {},
                    options(20),
                    LineEnds{.crlf = crlf, .tail = "  ", .tail_length = 2}})
                .text,
            "one two three  \r\n");
}

// Every allocation of a paragraph with kept and glued words failing in
// turn: [-] joins [aa] and [cc], the link stands alone, and the run
// [cc - dd ee] breaks best as [cc - dd] (7) and [ee].
TEST(KeepWordsTest, OutOfMemoryAnywhereReleasesEverything) {
  const testing::TextLines lines({"aa - bb https://example.com cc - dd ee"});
  auto out = std::make_unique<OutStream>();
  std::string written;
  written.reserve(1 << 12);
  long failures = testing::run_with_each_allocation_failing([&] {
    ErrorMessage message;
    written.clear();
    outstream_open_string(*out, &written);
    WordList words;
    bool done =
        format_paragraph({lines.begin(), lines.end()}, {},
                         {.width = 8, .keep_words = true, .structure = true}, words, *out, message);
    out->flush();
    if (testing::failure_was_hit()) {
      EXPECT_FALSE(done);
      EXPECT_STREQ(message.text, "Out of memory.\n");
      EXPECT_EQ(written, "") << "a failed paragraph wrote something";
      return;
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(written, "aa - bb\nhttps://example.com\ncc - dd\nee\n");
  });
  // The words, the units, their first words and the runs.
  EXPECT_GE(failures, 4);
}

}  // namespace
}  // namespace kox
