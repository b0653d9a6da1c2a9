// CR LF line ends under m, checked against the same text with LF line
// ends: a CR before each newline is only the line end, so the run gives
// the same output with a CR before each of its newlines.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "driver/entry.h"

namespace kox {
namespace {

const char* no_environment(const char*, const void*) {
  return nullptr;
}

struct Outcome {
  int status;
  std::string out;
};

Outcome run(const std::vector<const char*>& words, const std::string& input) {
  std::vector<const char*> argv{"kox"};
  argv.insert(argv.end(), words.begin(), words.end());
  argv.push_back(nullptr);
  auto out = std::make_unique<OutStream>();
  auto err = std::make_unique<OutStream>();
  std::string out_text;
  std::string err_text;
  InStream in;
  instream_open_memory(in, input.data(), input.size());
  outstream_open_string(*out, &out_text);
  outstream_open_string(*err, &err_text);
  const int status = kox_main(argv.data(), Environment{no_environment, nullptr}, in, *out, *err);
  return {status, out_text};
}

std::string with_crlf(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

// Random lines of the kinds the structure rules and the affix measurement
// look at: quote marks, comment leaders, list markers, fences, tables,
// tabs, trailing spaces, rules, blank and protected lines.
std::string random_text(std::mt19937& random) {
  static const char* const kStarts[] = {"",   "> ",   "> > ", " * ",   "# ", "- ", "1. ",
                                        "\t", "    ", "| ",   "```\n", "#",  "  ", "// "};
  static const char* const kWords[] = {
      "a",       "bb",   "ccc", "word",   "longer", "x:",   "y;", "|",
      "\\param", "@see", "---", "\"\"\"", "a\tb",   "NET:", "é",  "漢字"};
  static const char* const kEnds[] = {"", "", "", " |", "  ", ";", " *"};
  std::string text;
  const int lines = 1 + static_cast<int>(random() % 12);
  for (int k = 0; k < lines; ++k) {
    if (random() % 6 == 0) {
      text += random() % 2 == 0 ? "\n" : " \t\n";
      continue;
    }
    text += kStarts[random() % std::size(kStarts)];
    const int words = 1 + static_cast<int>(random() % 8);
    for (int w = 0; w < words; ++w) {
      if (w > 0) text += ' ';
      text += kWords[random() % std::size(kWords)];
    }
    text += kEnds[random() % std::size(kEnds)];
    text += '\n';
  }
  return text;
}

TEST(CrLfLineEnds, AreTheLineEndsOfTheSameRunOnLfText) {
  const std::vector<std::vector<const char*>> option_sets = {
      {"w20", "m"},
      {"w30", "m", "q", "i", "e", "r"},
      {"w25", "m", "u", "j"},
      {"w15", "m", "k", "h1", "T8"},
      {"w40", "m", "k", "B=_A_a_0", "q", "r", "e"},
  };
  std::mt19937 random(17);
  int compared = 0;
  for (int round = 0; round < 300; ++round) {
    const std::string text = random_text(random);
    for (const auto& words : option_sets) {
      const Outcome lf = run(words, text);
      if (lf.status != 0) continue;  // a report ends in LF in both runs
      const Outcome crlf = run(words, with_crlf(text));
      ASSERT_EQ(crlf.status, 0) << text;
      ASSERT_EQ(crlf.out, with_crlf(lf.out)) << text;
      ++compared;
    }
  }
  // Most runs succeed, so the comparison is not vacuous.
  EXPECT_GT(compared, 1000) << compared;
}

}  // namespace
}  // namespace kox
