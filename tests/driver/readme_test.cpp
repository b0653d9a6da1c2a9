// Runs the examples of the README: a console block `$ kox ARGS < FILE`,
// then a text block with the input, then a text block with the output.
#include <gtest/gtest.h>

#include <sstream>

#include "testing/case_files.h"

namespace kox::testing {
namespace {

struct Example {
  std::vector<std::string> args;
  std::string input;
  std::string output;
};

// The lines of the next ```text block at or after `line`, with newlines.
std::string next_text_block(const std::vector<std::string>& lines, std::size_t& line) {
  while (line < lines.size() && lines[line] != "```text") ++line;
  std::string block;
  for (++line; line < lines.size() && lines[line] != "```"; ++line) block += lines[line] + "\n";
  return block;
}

std::vector<Example> readme_examples() {
  std::vector<std::string> lines = read_lines(KOX_README);
  std::vector<Example> examples;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const std::string& text = lines[line];
    if (text.rfind("$ kox ", 0) != 0) continue;
    Example example;
    std::istringstream words(text.substr(6, text.find(" < ") - 6));
    for (std::string word; words >> word;) example.args.push_back(word);
    example.input = next_text_block(lines, line);
    example.output = next_text_block(lines, line);
    examples.push_back(example);
  }
  return examples;
}

TEST(Readme, ExamplesShowWhatKoxPrints) {
  std::vector<Example> examples = readme_examples();
  ASSERT_GE(examples.size(), 5u);
  for (const Example& example : examples) {
    RunResult got = run_in_process(example.args, {}, example.input);
    EXPECT_EQ(got.out, example.output) << "input:\n" << example.input;
    EXPECT_EQ(got.status, 0);
  }
}

}  // namespace
}  // namespace kox::testing
