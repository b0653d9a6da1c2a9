// The UTF-8 mode against two oracles: the byte mode itself. On ASCII text
// `u` changes nothing at all; on text whose characters are all one column
// wide, `u` does what the byte mode does on the same text with each
// character replaced by one byte of the same class.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "testing/case_files.h"

namespace kox::testing {
namespace {

bool is_ascii_text(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::vector<std::string> with_utf8(std::vector<std::string> args) {
  args.emplace_back("u");
  return args;
}

void expect_same_run(const RunResult& got, const RunResult& expected, const std::string& what) {
  EXPECT_EQ(got.out, expected.out) << what;
  EXPECT_EQ(got.err, expected.err) << what;
  EXPECT_EQ(got.status, expected.status) << what;
}

// Every end-to-end case with ASCII input, run again with `u` added.
TEST(Utf8ModeProperty, AsciiCasesAreUnchanged) {
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KOX_CASES_DIR)) {
    if (!entry.is_directory()) continue;
    const std::string dir = entry.path().string() + "/";
    const std::string input = read_file(dir + "input");
    if (!is_ascii_text(input)) continue;
    const std::vector<std::string> args = read_lines(dir + "args");
    EnvMap env;
    for (const auto& line : read_lines(dir + "env")) {
      const std::size_t equals = line.find('=');
      env[line.substr(0, equals)] = equals == std::string::npos ? "" : line.substr(equals + 1);
    }
    expect_same_run(run_in_process(with_utf8(args), env, input), run_in_process(args, env, input),
                    entry.path().filename().string());
    ++compared;
  }
  EXPECT_GT(compared, 40);
}

// Random paragraphs with prefixes, suffixes, quotation levels, rules,
// indentation and tabs, and a random choice of options.
class TextMaker {
 public:
  explicit TextMaker(unsigned seed) : random_(seed) {}

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(int percent) { return pick(100) < percent; }

  // A word from `letters`, sometimes ending a sentence.
  std::string word(const std::vector<std::string>& letters) {
    std::string w;
    const int length = 1 + pick(chance(10) ? 14 : 6);
    for (int k = 0; k < length; ++k)
      w += letters[static_cast<std::size_t>(pick(static_cast<int>(letters.size())))];
    if (chance(15)) w += ".?!:,"[pick(5)];
    return w;
  }

  std::string text(const std::vector<std::string>& letters, const std::string& rule) {
    static const char* const kPrefixes[] = {"", "> ", "> > ", "# ", "| ", "  ", "// ", ">"};
    static const char* const kSuffixes[] = {"", " |", " #", "|"};
    std::string out;
    const int sections = 1 + pick(3);
    for (int s = 0; s < sections; ++s) {
      const std::string prefix = kPrefixes[pick(8)];
      const std::string suffix = chance(30) ? kSuffixes[pick(4)] : "";
      const int lines = 1 + pick(5);
      for (int l = 0; l < lines; ++l) {
        std::string line = prefix;
        if (chance(10)) line += pick(2) ? "  " : "\t";
        if (chance(10)) {
          for (int k = 3 + pick(4); k > 0; --k) line += rule;
        } else {
          for (int k = 1 + pick(7); k > 0; --k) {
            line += word(letters);
            if (k > 1) line += chance(10) ? "  " : " ";
          }
        }
        out += line + suffix + "\n";
      }
      if (s + 1 < sections) out += chance(80) ? "\n" : "\n\n";
    }
    return out;
  }

  // An option letter and its number.
  static std::string numbered(char letter, int number) {
    std::string word(1, letter);
    word += std::to_string(number);
    return word;
  }

  std::vector<std::string> options() {
    static const char* const kSwitches[] = {"b", "c", "d", "e", "f",  "g", "i",  "j",
                                            "l", "q", "R", "t", "t0", "r", "r2", "T4"};
    std::vector<std::string> args{numbered('w', 6 + pick(40))};
    for (int k = pick(4); k > 0; --k) args.emplace_back(kSwitches[pick(16)]);
    if (chance(15)) args.push_back(numbered('h', 1 + pick(2)));
    if (chance(10)) args.push_back(numbered('p', pick(3)));
    if (chance(10)) args.push_back(numbered('s', pick(3)));
    if (chance(40)) args.emplace_back("B=_a_A_0");
    if (chance(10)) args.emplace_back("P=#");
    return args;
  }

 private:
  std::mt19937 random_;
};

TEST(Utf8ModeProperty, RandomAsciiTextIsUnchanged) {
  TextMaker maker(12);
  const std::vector<std::string> letters = {"a", "b", "e", "s", "t", "A", "T", "0", "7", "'", "-"};
  int formatted = 0;  // runs that succeeded
  for (int run = 0; run < 4000; ++run) {
    const std::string input = maker.text(letters, "-");
    const std::vector<std::string> args = maker.options();
    std::string what = "run " + std::to_string(run) + " with";
    for (const auto& a : args) what += " " + a;
    what += " on\n" + input;
    const RunResult plain = run_in_process(args, {}, input);
    if (plain.status == 0) ++formatted;
    expect_same_run(run_in_process(with_utf8(args), {}, input), plain, what);
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(formatted, 2400);
}

// Characters of one column (é also written as "e" U+0301) and the ASCII
// byte of the same class that stands for each: letters by case, digits,
// and for the rest bytes that no set used below names and that end no
// sentence.
const std::vector<std::pair<std::string, std::string>> kOneColumn = {
    {"\u00e9", "n"}, {"e\u0301", "o"}, {"\u00df", "p"}, {"\u0142", "q"}, {"\u00c9", "N"},
    {"\u00dc", "O"}, {"\u0663", "8"},  {"\u2014", "~"}, {"\u201c", "^"}, {"\u2502", "{"},
    {"\u00ab", "}"}, {"\xff", "`"},    {"\u03bb", "r"}, {"\u0416", "P"}};

std::string to_bytes(std::string text) {
  for (const auto& [character, byte] : kOneColumn) {
    for (std::size_t at = text.find(character); at != std::string::npos;
         at = text.find(character, at + byte.size())) {
      text.replace(at, character.size(), byte);
    }
  }
  return text;
}

TEST(Utf8ModeProperty, OneColumnTextBehavesAsItsBytes) {
  TextMaker maker(34);
  std::vector<std::string> letters = {"a", "b", "e", "s", "A", "T", "0", "'"};
  for (const auto& [character, byte] : kOneColumn) letters.push_back(character);
  int formatted = 0;  // runs that wrote multi-byte text
  for (int run = 0; run < 3000; ++run) {
    const std::string rule = maker.chance(50) ? "\u2014" : "-";
    const std::string input = maker.text(letters, rule);
    std::vector<std::string> args = maker.options();
    std::erase(args, "R");  // its message counts bytes
    std::string what = "run " + std::to_string(run) + " with";
    for (const auto& a : args) what += " " + a;
    what += " on\n" + input;
    RunResult got = run_in_process(with_utf8(args), {}, input);
    if (got.status == 0 && !is_ascii_text(got.out)) ++formatted;
    got.out = to_bytes(got.out);
    got.err = to_bytes(got.err);
    expect_same_run(got, run_in_process(args, {}, to_bytes(input)), what);
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(formatted, 2000);
}

}  // namespace
}  // namespace kox::testing
