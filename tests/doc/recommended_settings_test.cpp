// Runs the recommended KOXINIT over realistic texts at several widths and
// checks what a user must be able to rely on: no error, every word out
// whole and in order (a word too long for its line may be cut, but its
// pieces follow one another), every word at the quotation depth it had,
// and no line wider than the width unless it is a single word or passed
// through from the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "testing/case_files.h"

namespace kox::testing {
namespace {

// The value of the `export KOXINIT='...'` line in a document, or "".
std::string recommended_in(const std::string& path) {
  const std::string start = "export KOXINIT='";
  for (const std::string& line : read_lines(path)) {
    std::size_t at = line.find(start);
    if (at == std::string::npos) continue;
    std::size_t value = at + start.size();
    return line.substr(value, line.find('\'', value) - value);
  }
  return "";
}

struct Word {
  std::string text;
  int depth;  // the number of '>' in front of it on its line
  int room;   // the width left after the quote marks and leaders
};

bool is_leader(unsigned char c) {
  return std::string_view(" \t>#*/;|%").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_white(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A word holds a letter, a digit or a byte of 128 or more; runs of quote
// marks, comment leaders and borders are not words.
bool holds_word(const std::string& token) {
  return std::any_of(token.begin(), token.end(), [](unsigned char c) {
    return c >= 128 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  });
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return lines;
}

std::vector<Word> words_of(const std::string& text, int width) {
  std::vector<Word> words;
  for (const std::string& line : lines_of(text)) {
    std::size_t start = 0;
    while (start < line.size() && is_leader(line[start])) ++start;
    // A leader character touching a word belongs to it ("/usr"), except '>'.
    while (start > 0 && start < line.size() && !is_white(line[start - 1]) && line[start - 1] != '>')
      --start;
    std::string leader = line.substr(0, start);
    int depth = static_cast<int>(std::count(leader.begin(), leader.end(), '>'));
    std::string token;
    for (std::size_t i = start; i <= line.size(); ++i) {
      if (i < line.size() && !is_white(line[i])) {
        token += line[i];
        continue;
      }
      if (holds_word(token)) words.push_back({token, depth, width - static_cast<int>(start)});
      token.clear();
    }
  }
  return words;
}

// "" when every word of `input` comes out of `output` whole, in order and
// at its depth; otherwise what went wrong first.
std::string word_fault(const std::string& input, const std::string& output, int width) {
  std::vector<Word> before = words_of(input, width);
  std::vector<Word> after = words_of(output, width);
  std::size_t next = 0;
  for (const Word& word : before) {
    if (next == after.size()) return "lost from \"" + word.text + "\" on";
    if (after[next].depth != word.depth) return "depth of \"" + word.text + "\" changed";
    std::string joined = after[next++].text;
    // A word too long for its line comes out cut into pieces.
    while (static_cast<int>(word.text.size()) > word.room && joined.size() < word.text.size() &&
           next < after.size()) {
      joined += after[next++].text;
    }
    if (joined != word.text) return "\"" + word.text + "\" came out as \"" + joined + "\"";
  }
  return next == after.size() ? "" : "\"" + after[next].text + "\" added";
}

// "" when every line of the output fits the width, holds a single word or
// is a line of the input passed through (code, a table row, a heading).
std::string width_fault(const std::string& input, const std::string& output, int width) {
  const std::vector<std::string> input_lines = lines_of(input);
  for (const std::string& line : lines_of(output)) {
    if (static_cast<int>(line.size()) > width && words_of(line, width).size() > 1 &&
        std::find(input_lines.begin(), input_lines.end(), line) == input_lines.end()) {
      return "too wide: [" + line + "]";
    }
  }
  return "";
}

std::vector<std::string> realistic_texts() {
  std::vector<std::string> paths{std::string(KOX_SOURCE_DIR) + "/samples/mail.txt"};
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(KOX_SOURCE_DIR) + "/tests/doc/texts")) {
    paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(RecommendedSettings, AreTheSameInReadmeManPageAndGuide) {
  std::string value = recommended_in(KOX_README);
  ASSERT_FALSE(value.empty()) << "README.md names no recommended KOXINIT";
  EXPECT_EQ(recommended_in(KOX_MAN_PAGE), value);
  EXPECT_EQ(recommended_in(KOX_GUIDE), value);
}

TEST(RecommendedSettings, KeepEveryWordOfRealisticTexts) {
  EnvMap env{{"KOXINIT", recommended_in(KOX_README)}};
  std::vector<std::string> paths = realistic_texts();
  ASSERT_GE(paths.size(), 6u);
  for (const std::string& path : paths) {
    std::string input = read_file(path);
    for (int width : {72, 50, 36}) {
      SCOPED_TRACE(path + " at width " + std::to_string(width));
      RunResult got = run_in_process({"w" + std::to_string(width)}, env, input);
      EXPECT_EQ(got.status, 0);
      EXPECT_EQ(got.out.find("kox error:"), std::string::npos) << got.out;
      EXPECT_EQ(word_fault(input, got.out, width), "");
      EXPECT_EQ(width_fault(input, got.out, width), "");
    }
  }
}

TEST(RecommendedSettings, ChecksFailWhereTheDefaultsLoseSomething) {
  // A shared "The " taken for the prefix, a full stop for the suffix.
  std::string pets = "The cat sat on the mat.\nThe dog sat on the log.\n";
  EXPECT_NE(word_fault(pets, run_in_process({}, {}, pets).out, 72), "");
  // An attribution line joins the quotation into one paragraph.
  std::string reply = "Ann wrote:\n> > Shall we?\n> Yes.\n";
  EXPECT_NE(word_fault(reply, run_in_process({"w20"}, {}, reply).out, 20), "");
  // A long word cut into pieces is kept; one that lost a piece is not.
  std::string link = "see https://example.org/a/b/c\n";
  EXPECT_EQ(word_fault(link, "see\nhttps://exa\nmple.org/a/b/c\n", 10), "");
  EXPECT_NE(word_fault(link, "see\nhttps://exa\nmple.org/a/b\n", 10), "");
  EXPECT_EQ(width_fault("", "a b\nlongword\n", 4), "");
  EXPECT_NE(width_fault("", "a bcd\n", 4), "");
  // A wide line that came through from the input is no fault; one that
  // re-flowing made is.
  EXPECT_EQ(width_fault("a bcd\n", "a bcd\n", 4), "");
  EXPECT_NE(width_fault("a bc\nd\n", "a bcd\n", 4), "");
}

}  // namespace
}  // namespace kox::testing
