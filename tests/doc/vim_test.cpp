// Drives Vim in batch mode to re-flow a buffer through kox, as the guide's
// editor recipes tell users to.
#include <gtest/gtest.h>

#include "testing/case_files.h"
#include "testing/programs.h"

namespace kox::testing {
namespace {

const char kReply[] = "> > The quick brown fox\n> > jumps over.\n> I agree with that.\n";
const char kReflowed[] = "> > The quick brown fox jumps\n> > over.\n> I agree with that.\n";

// Spaces in a command given to a Vim option are escaped with a backslash.
std::string vim_escaped(const std::string& command) {
  std::string out;
  for (char c : command) {
    if (c == ' ' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

class Vim : public ::testing::Test {
 protected:
  void SetUp() override {
    vim_ = find_program("vim");
    if (vim_.empty()) GTEST_SKIP() << "vim is not installed: the editor recipes are not tested";
    ASSERT_FALSE(folder_.path().empty());
  }

  // Edits a file holding `text` with the given Ex commands, then writes it
  // and returns what Vim wrote.
  std::string edit(const std::string& text, const std::vector<std::string>& commands) {
    std::string file = folder_.path() + "/buffer.txt";
    write_file(file, text);
    std::vector<std::string> argv{vim_, "-Es", "-u", "NONE", "-i", "NONE", "-N"};
    for (const std::string& command : commands) {
      argv.push_back("-c");
      argv.push_back(command);
    }
    argv.insert(argv.end(), {"-c", "wq", file});
    EnvMap env = plain_environment();
    env["HOME"] = folder_.path();
    RunResult got = run_program(argv, env, "");
    EXPECT_EQ(got.status, 0) << got.err;
    return read_file(file);
  }

  static void write_file(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }

  std::string vim_;
  TemporaryFolder folder_;
};

TEST_F(Vim, GqFormatsThroughKox) {
  std::string kox = vim_escaped(std::string(KOX_EXECUTABLE) + " w30 q i");
  EXPECT_EQ(edit(kReply, {"set formatprg=" + kox, "normal! gggqG"}), kReflowed);
}

TEST_F(Vim, GqOnOneParagraphLeavesTheOthers) {
  std::string kox = vim_escaped(std::string(KOX_EXECUTABLE) + " w30 q i");
  std::string text = std::string("Keep this line\nas it is.\n\n") + kReply;
  EXPECT_EQ(edit(text, {"set formatprg=" + kox, "normal! Ggqip"}),
            std::string("Keep this line\nas it is.\n\n") + kReflowed);
}

TEST_F(Vim, BangFiltersARange) {
  std::string command = std::string("2,$!") + KOX_EXECUTABLE + " w30 q i";
  std::string text = std::string("Subject: foxes\n") + kReply;
  EXPECT_EQ(edit(text, {command}), std::string("Subject: foxes\n") + kReflowed);
}

// What the guide says an error does: the lines are replaced by the text
// up to the error and the report. With 'shelltemp' (Vim's default) the
// filter's standard error is read too, so E changes nothing there; with
// 'noshelltemp' (Vi-compatible mode, as under plain "vim -u NONE") Vim
// reads standard output alone, and under E the report is not in the
// buffer and the lines after the error are gone.
TEST_F(Vim, AnErrorReplacesTheLinesWithTheTextUpToIt) {
  std::string text = "All is well.\n\nSee https://example.org/x\nfor details.\n";
  std::string kox = vim_escaped(std::string(KOX_EXECUTABLE) + " w20 j");
  for (const char* shelltemp : {"set shelltemp", "set noshelltemp"}) {
    EXPECT_EQ(edit(text, {shelltemp, "set formatprg=" + kox, "normal! gggqG"}),
              "All is well.\n\nkox error:\nCannot justify.\n")
        << shelltemp;
  }
  EXPECT_EQ(edit(text, {"set shelltemp", "set formatprg=" + kox + "\\ E", "normal! gggqG"}),
            "All is well.\n\nkox error:\nCannot justify.\n");
  EXPECT_EQ(edit(text, {"set noshelltemp", "set formatprg=" + kox + "\\ E", "normal! gggqG"}),
            "All is well.\n\n");
}

// Vim starts Vi-compatible under "-u NONE" alone, and that turns
// 'shelltemp' off: the condition the guide names.
TEST_F(Vim, ViCompatibleModeTurnsShelltempOff) {
  std::string file = folder_.path() + "/option.txt";
  EnvMap env = plain_environment();
  env["HOME"] = folder_.path();
  for (bool compatible : {true, false}) {
    std::vector<std::string> argv{vim_, "-Es", "-u", "NONE", "-i", "NONE"};
    if (!compatible) argv.push_back("-N");
    argv.insert(argv.end(),
                {"-c", "redir! > " + file, "-c", "set shelltemp?", "-c", "redir END", "-c", "qa!"});
    RunResult got = run_program(argv, env, "");
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(read_file(file), compatible ? "\nnoshelltemp\n" : "\n  shelltemp\n");
  }
}

}  // namespace
}  // namespace kox::testing
