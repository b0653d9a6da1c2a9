// Runs the examples of the README and of the guide (see
// testing/doc_examples.h for how they are written), so that the
// documentation always shows exactly what kox prints.
#include <gtest/gtest.h>

#include "testing/case_files.h"
#include "testing/doc_examples.h"

namespace kox::testing {
namespace {

// Each example runs in process with its own arguments, environment and input; the trace names the
// document and the example's line, so a failure points at the text to correct.
void expect_examples_hold(const std::vector<DocExample>& examples, const char* file) {
  for (const DocExample& example : examples) {
    SCOPED_TRACE(std::string(file) + ":" + std::to_string(example.line));
    RunResult got = run_in_process(example.args, example.env, example.input);
    EXPECT_EQ(got.out, example.output) << "input:\n" << example.input;
    EXPECT_EQ(got.err, example.error);
    EXPECT_EQ(got.status, example.status);
  }
}

TEST(Readme, ExamplesShowWhatKoxPrints) {
  std::vector<DocExample> examples = markdown_examples(read_lines(KOX_README));
  // The lower bound keeps a parser that finds no examples from letting the test pass with nothing
  // checked.
  ASSERT_GE(examples.size(), 5u);
  expect_examples_hold(examples, "README.md");
}

TEST(Guide, ExamplesShowWhatKoxPrints) {
  std::vector<DocExample> examples = guide_examples(read_lines(KOX_GUIDE));
  ASSERT_GE(examples.size(), 20u);
  expect_examples_hold(examples, "doc/kox.doc");
}

TEST(DocExamples, CommandsAreReadLikeTheShellWouldReadThem) {
  DocExample plain;
  ASSERT_TRUE(parse_doc_command("kox w30 q i < reply.txt", plain));
  EXPECT_EQ(plain.args, (std::vector<std::string>{"w30", "q", "i"}));
  EXPECT_TRUE(plain.env.empty());

  DocExample piped;
  // The printf escapes become real tab, CR and LF bytes of the input, the quotes are removed, and
  // the assignment before kox goes to the environment rather than to the arguments.
  ASSERT_TRUE(parse_doc_command("printf 'a\\tb\\r\\n' | KOXINIT='B=_A q' kox T8", piped));
  EXPECT_EQ(piped.input, "a\tb\r\n");
  EXPECT_EQ(piped.env, (EnvMap{{"KOXINIT", "B=_A q"}}));
  EXPECT_EQ(piped.args, (std::vector<std::string>{"T8"}));

  DocExample other;
  // A command that does not run kox is not an example.
  EXPECT_FALSE(parse_doc_command("cmake --build build", other));
}

TEST(DocExamples, GuideBlocksKeepEmptyLinesAndTrailingSpaces) {
  std::vector<std::string> lines{"  $ kox w9 < x",  "  input:",  "  | a b  ", "  |",
                                 "  | c",           "  output:", "  | a b",   "  exit status: 1",
                                 "  Prose follows."};
  std::vector<DocExample> examples = guide_examples(lines);
  ASSERT_EQ(examples.size(), 1u);
  // The trailing spaces of an input line stay and a bare "|" gives an empty line; the output stops
  // at "exit status", and the prose after it is not part of the example.
  EXPECT_EQ(examples[0].input, "a b  \n\nc\n");
  EXPECT_EQ(examples[0].output, "a b\n");
  EXPECT_EQ(examples[0].status, 1);
  // The example's line is 1 here: the "$" command is the first of the lines given.
  EXPECT_EQ(examples[0].line, 1);
}

}  // namespace
}  // namespace kox::testing
