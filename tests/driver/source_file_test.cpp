// The source switch over whole runs: code comes through byte for byte
// whatever the comments around it, against oracles on random files, and
// every failed allocation is reported.
#include "driver/source_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/source_comments.h"
#include "driver/entry.h"
#include "driver/help_text.h"
#include "testing/alloc_hook.h"
#include "testing/alloc_sweep.h"

namespace kox::testing {
namespace {

const char* no_environment(const char*, const void*) {
  return nullptr;
}

struct Streams {
  OutStream out;
  OutStream err;
};

struct Result {
  std::string out;
  std::string err;
  int status = -1;
};

Result run(const std::vector<std::string>& args, const std::string& input) {
  std::vector<const char*> argv{"kox"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  Result result;
  auto streams = std::make_unique<Streams>();
  InStream in;
  instream_open_memory(in, input.data(), input.size(), {.piece = 7});
  outstream_open_string(streams->out, &result.out);
  outstream_open_string(streams->err, &result.err);
  Environment environment{no_environment, nullptr};
  result.status = kox_main(argv.data(), environment, in, streams->out, streams->err);
  return result;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size() - 1;
    lines.push_back(text.substr(at, nl + 1 - at));
    at = nl + 1;
  }
  return lines;
}

// Whether `out` is code[0] X1 code[1] X2 ... Xn code[n], where each X is
// one line or more: the lines outside the pieces, unchanged and in order.
bool code_kept(const std::vector<std::string>& out, std::size_t at,
               const std::vector<std::vector<std::string>>& code, std::size_t segment) {
  const std::vector<std::string>& lines = code[segment];
  if (out.size() < at + lines.size()) return false;
  if (!std::equal(lines.begin(), lines.end(), out.begin() + static_cast<long>(at))) return false;
  at += lines.size();
  if (segment + 1 == code.size()) return at == out.size();
  for (std::size_t next = at + 1; next <= out.size(); ++next) {
    if (code_kept(out, next, code, segment + 1)) return true;
  }
  return false;
}

// Random lines made of the bytes that start, end or hide comments in
// every language, and words.
std::string noise(std::mt19937& random) {
  static const char* const kTokens[] = {
      "//",    "/*",     "*/",    " * ",  "*",    "#",    "##",       "--",       "\"",
      "'",     "\"\"\"", "'''",   "`",    "R\"(", ")\"",  "\\",       ";",        "{",
      "}",     "<<END",  "END",   "=pod", "=cut", "--[[", "]]",       "def f():", "class A:",
      "x = 1", "word",   "other", "a",    "  ",   "\t",   "kox: off", "kox: on",  "Copyright"};
  std::string text;
  const int lines = std::uniform_int_distribution<int>(1, 25)(random);
  for (int k = 0; k < lines; ++k) {
    const int tokens = std::uniform_int_distribution<int>(0, 6)(random);
    for (int j = 0; j < tokens; ++j) {
      text +=
          kTokens[std::uniform_int_distribution<std::size_t>(0, std::size(kTokens) - 1)(random)];
      if (random() % 2) text += ' ';
    }
    text += '\n';
  }
  if (random() % 8 == 0 && !text.empty()) text.pop_back();
  return text;
}

// For random texts in every language, the output is the input with each
// piece the scan finds replaced by some lines: every other line is kept.
TEST(SourceFile, LinesOutsideThePiecesAreCopied) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    const std::string input = noise(random);
    const long language = 2 + round % 4;
    const std::string width = "w" + std::to_string(12 + round % 40);
    SCOPED_TRACE(input);
    const Result result = run({width, "x" + std::to_string(language)}, input);
    ASSERT_EQ(result.status, 0) << result.out;
    SourceScan scan;
    ErrorMessage message;
    ASSERT_TRUE(scan_source(input.data(), input.size(), static_cast<SourceLanguage>(language), scan,
                            message));
    std::vector<std::vector<std::string>> code(1);
    const std::vector<std::string> in_lines = lines_of(input);
    std::size_t k = 0;
    for (const CommentPiece& piece : scan.pieces) {
      for (; k < piece.first_line; ++k) code.back().push_back(in_lines[k]);
      code.emplace_back();
      k = piece.end_line;
    }
    for (; k < in_lines.size(); ++k) code.back().push_back(in_lines[k]);
    EXPECT_TRUE(code_kept(lines_of(result.out), 0, code, 0)) << result.out;
  }
}

// Files built of known code lines, each with a token of its own (some
// holding comment markers in strings), and comments of plain words: the
// code lines come out as they went in and in order, no other line holds
// a code token, the comments keep their words in order, and a second run
// changes nothing.
TEST(SourceFile, CodeOfGeneratedFilesIsKept) {
  struct Language {
    long number;
    std::vector<std::string> code;                   // {} stands for the token
    std::vector<std::vector<std::string>> comments;  // lines around the words
  };
  const Language languages[] = {
      {2,
       {"int {} = 1;", "  s = \"/* {} */ //\";", "\tf({}); // after", "x = R\"(\n// {}\n// z\n)\";",
        "c = '\"'; {}();"},
       {{"// ", "// "}, {"/*", " * ", " */"}, {"/* ", "   ", "  */"}, {"    /// ", "    /// "}}},
      {3,
       {"{} = 1", "s = '''\n# {}\n# z\n'''", "x = '#' + {}", "if {}:\n    pass"},
       {{"# ", "# "}, {"    # ", "    # "}}},
      {4,
       {"echo {}", "cat <<END\n# {}\n# z\nEND", "x='a\n# {}\n# z'", "echo \"#\" {}"},
       {{"# ", "# "}, {"  ## ", "  ## "}}},
      {5, {"SELECT {};", "s = '\n-- {}\n-- z\n'", "x = [[\n-- {}\n-- z\n]]"}, {{"-- ", "-- "}}},
  };
  static const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "epsilon", "z"};
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    const Language& lang = languages[round % 4];
    std::string input;
    std::vector<std::string> code_lines;
    std::vector<std::string> words;
    int token = 0;
    const int parts = std::uniform_int_distribution<int>(1, 8)(random);
    for (int part = 0; part < parts; ++part) {
      if (random() % 2) {
        std::string line = lang.code[random() % lang.code.size()];
        const std::string name = "c" + std::to_string(token++) + "k";
        line.replace(line.find("{}"), 2, name);
        for (const std::string& l : lines_of(line + "\n")) code_lines.push_back(l);
        input += line + "\n";
        continue;
      }
      const std::vector<std::string>& style = lang.comments[random() % lang.comments.size()];
      const int count = std::uniform_int_distribution<int>(1, 4)(random);
      const bool block = style.size() == 3;
      if (block && style[0] == "/*") input += "/*\n";
      for (int k = 0; k < count; ++k) {
        std::string line = block && style[0] != "/*" && k == 0 ? style[0] : style[1];
        const int n = std::uniform_int_distribution<int>(1, 6)(random);
        for (int j = 0; j < n; ++j) {
          const std::string word = kWords[random() % std::size(kWords)];
          words.push_back(word);
          line += (j > 0 ? " " : "") + word;
        }
        if (block && style[0] != "/*" && k + 1 == count) line += style[2];
        input += line + "\n";
      }
      if (block && style[0] == "/*") input += " */\n";
      input += "\n";
    }
    const std::string width = "w" + std::to_string(16 + round % 30);
    SCOPED_TRACE(input);
    const Result once = run({width, "x" + std::to_string(lang.number)}, input);
    ASSERT_EQ(once.status, 0) << once.out;
    std::vector<std::string> code_out;
    std::vector<std::string> words_out;
    const std::string kMarks = "/*#-";
    for (const std::string& line : lines_of(once.out)) {
      if (line.find('c') != std::string::npos &&
          line.find_first_of("0123456789") != std::string::npos) {
        code_out.push_back(line);
        continue;
      }
      std::size_t at = 0;
      while (at < line.size()) {
        const std::size_t begin = line.find_first_not_of(" \t\n", at);
        if (begin == std::string::npos) break;
        std::size_t end = line.find_first_of(" \t\n", begin);
        if (end == std::string::npos) end = line.size();
        std::string word = line.substr(begin, end - begin);
        word.erase(0, word.find_first_not_of(kMarks) == std::string::npos
                          ? word.size()
                          : word.find_first_not_of(kMarks));
        if (!word.empty()) words_out.push_back(word);
        at = end;
      }
    }
    // Lines of a multi-line code part without a token belong with it.
    std::vector<std::string> expected_code;
    for (const std::string& l : code_lines) {
      if (l.find('c') != std::string::npos && l.find_first_of("0123456789") != std::string::npos) {
        expected_code.push_back(l);
      }
    }
    EXPECT_EQ(code_out, expected_code);
    // Every comment word, in order, among the words of the other lines.
    std::size_t next = 0;
    for (const std::string& w : words_out) {
      if (next < words.size() && w == words[next]) ++next;
    }
    EXPECT_EQ(next, words.size());
    EXPECT_EQ(run({width, "x" + std::to_string(lang.number)}, once.out).out, once.out);
  }
}

// Whichever allocation fails, a run under x reports it with status 1 and
// leaves nothing allocated; the run that gets through re-flows.
TEST(SourceFile, EachFailedAllocationReportsOutOfMemory) {
  std::string input = "#!/usr/bin/python3\n\"\"\"Sum.\n\nOne\ntwo.\n\"\"\"\n";
  for (int k = 0; k < 40; ++k) input += "x = 1\n# one\n# two\n";
  std::string expected = "#!/usr/bin/python3\n\"\"\"Sum.\n\nOne two.\n\"\"\"\n";
  for (int k = 0; k < 40; ++k) expected += "x = 1\n# one two\n";
  std::string out;
  std::string err;
  out.reserve(1 << 12);
  err.reserve(1 << 12);
  auto streams = std::make_unique<Streams>();
  const char* const argv[] = {"kox", "w30", "x", nullptr};
  Environment environment{no_environment, nullptr};
  int in_the_run = 0;
  const std::string oom = "kox error:\nOut of memory.\n";
  const long runs = run_with_each_allocation_failing([&] {
    out.clear();
    err.clear();
    InStream in;
    instream_open_memory(in, input.data(), input.size(), {.piece = 64});
    outstream_open_string(streams->out, &out);
    outstream_open_string(streams->err, &err);
    const int status = kox_main(argv, environment, in, streams->out, streams->err);
    if (!failure_was_hit()) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(out, expected);
      return;
    }
    EXPECT_EQ(status, 1);
    const std::size_t at = out.find(oom);
    ASSERT_NE(at, std::string::npos) << out;
    // What came before is a beginning of the output.
    EXPECT_EQ(expected.compare(0, at, out, 0, at), 0) << out;
    if (out.size() == at + oom.size()) ++in_the_run;
  });
  EXPECT_GT(runs, in_the_run);
  EXPECT_GE(in_the_run, 10);  // the input, the scan, and the pieces' stages
}

}  // namespace
}  // namespace kox::testing
