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

  // Edits a file named `name` holding `text` with the given Ex commands,
  // then writes it and returns what Vim wrote. The `setup` commands run
  // before the file is read, as a vimrc's would.
  std::string edit(const std::string& text, const std::vector<std::string>& commands,
                   const std::string& name = "buffer.txt",
                   const std::vector<std::string>& setup = {}) {
    std::string file = folder_.path() + "/" + name;
    write_file(file, text);
    std::vector<std::string> argv{vim_, "-Es", "-u", "NONE", "-i", "NONE", "-N"};
    for (const std::string& command : setup) {
      argv.push_back("--cmd");
      argv.push_back(command);
    }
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

// Under x, gq over a whole function re-flows its comment or docstring
// and leaves the code, tabs included.
TEST_F(Vim, GqOverAFunctionReflowsItsCommentsAlone) {
  const std::string c =
      "/*\n * Frees the\n * record.\n */\nvoid free_record(struct record *r)\n{\n"
      "\tfree(r);  /* done */\n}\n";
  const std::string kox_c = vim_escaped(std::string(KOX_EXECUTABLE) + " w30 x2");
  EXPECT_EQ(edit(c, {"set formatprg=" + kox_c, "normal! gggqG"}),
            "/*\n * Frees the record.\n */\nvoid free_record(struct record *r)\n{\n"
            "\tfree(r);  /* done */\n}\n");
  const std::string py =
      "def area(r):\n    \"\"\"Area.\n\n    Of a\n    circle.\n    \"\"\"\n"
      "    # Pi times\n    # r squared.\n    return 3.14 * r * r\n";
  const std::string kox_py = vim_escaped(std::string(KOX_EXECUTABLE) + " w30 x3");
  EXPECT_EQ(edit(py, {"set formatprg=" + kox_py, "normal! gggqG"}),
            "def area(r):\n    \"\"\"Area.\n\n    Of a circle.\n    \"\"\"\n"
            "    # Pi times r squared.\n    return 3.14 * r * r\n");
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

// The plugin shipped in editors/vim, loaded as Vim loads it from a
// 'runtimepath' folder, with filetype plugins on as in a usual vimrc.
std::vector<std::string> plugin_setup(const std::vector<std::string>& more = {}) {
  std::vector<std::string> setup{"set runtimepath^=" + std::string(KOX_SOURCE_DIR) + "/editors/vim",
                                 "filetype plugin on", "runtime plugin/kox.vim",
                                 std::string("let g:kox_program = '") + KOX_EXECUTABLE + "'",
                                 "let g:kox_words = 'w20'"};
  setup.insert(setup.end(), more.begin(), more.end());
  return setup;
}

// gq picks the words from the file type: under m a list item's
// continuation is indented under its text, and under k a link longer than
// the width stays whole on a line of its own; under q the quote levels are
// kept apart by a line of the outer level; under x3 a comment is re-flowed
// and the code under it kept.
TEST_F(Vim, PluginGivesEachFileTypeItsWords) {
  std::string notes =
      "Some notes on\nfoxes:\n\n"
      "- one quick brown fox jumps\n"
      "- two, see https://example.org/foxes/and/dogs\n";
  EXPECT_EQ(edit(notes, {"normal! Ggqip"}, "notes.md", plugin_setup()),
            "Some notes on\nfoxes:\n\n"
            "- one quick brown\n"
            "  fox jumps\n"
            "- two, see\n"
            "  https://example.org/foxes/and/dogs\n");
  EXPECT_EQ(edit(kReply, {"normal! gggqG"}, "mutt-host-1000-1-2", plugin_setup()),
            "> > The quick brown\n> > fox jumps over.\n>\n> I agree with that.\n");
  // In code, gq over the whole buffer re-flows the comment alone.
  EXPECT_EQ(edit("# The quick\n# brown fox jumps.\nfox = 1\nif fox:\n    fox = 2\n",
                 {"normal! gggqG"}, "fox.py", plugin_setup()),
            "# The quick brown\n# fox jumps.\nfox = 1\nif fox:\n    fox = 2\n");
}

// What 'formatprg' holds for a buffer, after the file named `name` is
// read and `commands` run.
class VimPluginSetting : public Vim {
 protected:
  std::string formatprg(const std::string& name, const std::vector<std::string>& setup,
                        const std::vector<std::string>& commands = {}) {
    std::string report = folder_.path() + "/option.txt";
    std::vector<std::string> all = commands;
    all.insert(all.end(), {"redir! > " + report, "echo &l:formatprg", "redir END"});
    edit("text\n", all, name, setup);
    std::string got = read_file(report);
    got.erase(0, got.find_first_not_of('\n'));  // :echo starts a line
    return got;
  }
};

TEST_F(VimPluginSetting, SetsOnlyWhatItShould) {
  std::string kox = std::string(KOX_EXECUTABLE);
  struct Case {
    const char* what;
    std::string name;
    std::vector<std::string> setup;
    std::vector<std::string> commands;
    std::string expected;
  };
  const Case cases[] = {
      {"text", "notes.txt", plugin_setup(), {}, kox + " m k w20"},
      {"commit message", "COMMIT_EDITMSG", plugin_setup(), {}, kox + " m k w20"},
      {"C code", "fox.c", plugin_setup(), {}, kox + " x2 w20"},
      {"Python", "fox.py", plugin_setup(), {}, kox + " x3 w20"},
      {"a shell script", "fox.sh", plugin_setup(), {}, kox + " x4 w20"},
      {"SQL", "fox.sql", plugin_setup(), {}, kox + " x5 w20"},
      {"a later file type with no words clears it",
       "notes.md",
       plugin_setup(),
       {"set filetype=conf"},
       ""},
      {"turned off", "notes.md", plugin_setup({"let g:kox_no_formatprg = 1"}), {}, ""},
      {"a user's global program is kept", "notes.md", plugin_setup({"set formatprg=fmt"}), {}, ""},
      {"a user's local program is kept",
       "notes.md",
       plugin_setup(),
       {"setlocal formatprg=fmt", "set filetype=mail"},
       "fmt"},
      {"words per file type",
       "notes.md",
       plugin_setup({"let g:kox_filetype_words = {'markdown': 'q', 'c': 'i'}"}),
       {},
       kox + " q w20"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatprg(c.name, c.setup, c.commands), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace kox::testing
