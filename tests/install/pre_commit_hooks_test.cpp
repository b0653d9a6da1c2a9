// Runs the repository's pre-commit hooks as a user's repository would, by
// "pre-commit try-repo" on a scratch repository, with the built kox-files
// first along PATH.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/case_files.h"
#include "testing/programs.h"

namespace kox::testing {
namespace {

class PreCommitHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    pre_commit_ = find_program("pre-commit");
    git_ = find_program("git");
    if (pre_commit_.empty() || git_.empty()) {
      GTEST_SKIP() << "pre-commit or git is not installed (Debian: pre-commit): the hooks are "
                      "not tested";
    }
    ASSERT_FALSE(folder_.path().empty());
    env_ = plain_environment();
    env_["HOME"] = folder_.path();
    env_["PRE_COMMIT_HOME"] = folder_.path() + "/cache";
    env_["PATH"] =
        std::filesystem::path(KOX_FILES_EXECUTABLE).parent_path().string() + ":" + env_["PATH"];
    env_["KOXINIT"] = "w20";
    // try-repo clones the hooks' repository: the definitions are committed
    // to one of their own, whatever state the source tree is in.
    std::filesystem::create_directories(hooks());
    std::filesystem::copy_file(std::string(KOX_SOURCE_DIR) + "/.pre-commit-hooks.yaml",
                               hooks() + "/.pre-commit-hooks.yaml");
    git(hooks(), {"init", "-q"});
    git(hooks(), {"add", "."});
    git(hooks(),
        {"-c", "user.name=kox", "-c", "user.email=kox@example.org", "commit", "-q", "-m", "hooks"});
    std::filesystem::create_directories(work());
    git(work(), {"init", "-q"});
  }

  std::string hooks() const { return folder_.path() + "/hooks"; }
  std::string work() const { return folder_.path() + "/work"; }

  void git(const std::string& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv{git_, "-C", dir};
    argv.insert(argv.end(), args.begin(), args.end());
    RunResult got = run_program(argv, env_, "");
    ASSERT_EQ(got.status, 0) << got.err;
  }

  // Adds a file to the scratch repository's index, where pre-commit
  // looks for the files to check.
  void stage(const std::string& name, const std::string& text) {
    write_text(work() + "/" + name, text);
    git(work(), {"add", name});
  }

  static void write_text(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }

  // "pre-commit try-repo" of the hook `id`, run in the scratch repository.
  RunResult try_hook(const std::string& id, const std::vector<std::string>& more) {
    std::vector<std::string> argv{"/bin/sh",  "-c",    "cd \"$1\" && shift && exec \"$@\"",
                                  "sh",       work(),  pre_commit_,
                                  "try-repo", hooks(), id};
    argv.insert(argv.end(), more.begin(), more.end());
    return run_program(argv, env_, "");
  }

  std::string pre_commit_;
  std::string git_;
  EnvMap env_;
  TemporaryFolder folder_;
};

// At w20 under m k, a list item's second line is indented under its text;
// source files and CMakeLists.txt are not the hook's to check.
TEST_F(PreCommitHooks, MarkdownHookFailsOnlyOnFilesKoxWouldReflow) {
  stage("bad.md", "- one quick brown fox jumps\n- two\n");
  stage("good.md", "- one quick brown\n  fox jumps\n- two\n");
  stage("main.c", "one\ntwo\n");
  stage("CMakeLists.txt", "one\ntwo\n");
  RunResult got = try_hook("kox-markdown", {"--all-files"});
  EXPECT_EQ(got.status, 1) << got.out << got.err;
  EXPECT_NE(got.out.find("\nbad.md\n"), std::string::npos) << got.out;
  EXPECT_EQ(got.out.find("good.md"), std::string::npos) << got.out;
  EXPECT_EQ(got.out.find("main.c"), std::string::npos) << got.out;
  EXPECT_EQ(got.out.find("CMakeLists.txt"), std::string::npos) << got.out;

  got = try_hook("kox-markdown", {"--files", "good.md", "main.c"});
  EXPECT_EQ(got.status, 0) << got.out << got.err;
}

// Source files by name, with their comments re-flowed under x and the
// language's number; Markdown is not this hook's to check.
TEST_F(PreCommitHooks, CommentsHookFailsOnlyOnSourcesWhoseCommentsKoxWouldReflow) {
  stage("bad.c", "// one\n// two\nint one;\nint two;\n");
  stage("good.c", "// one two\nint one;\nint two;\n");
  stage("bad.py", "# one\n# two\none = 2\n");
  stage("Makefile", "# one\n# two\nall:\n\ttrue\n");
  stage("bad.md", "- one quick brown fox jumps\n- two\n");
  RunResult got = try_hook("kox-comments", {"--all-files"});
  EXPECT_EQ(got.status, 1) << got.out << got.err;
  for (const char* name : {"\nbad.c\n", "\nbad.py\n", "\nMakefile\n"}) {
    EXPECT_NE(got.out.find(name), std::string::npos) << name << got.out;
  }
  EXPECT_EQ(got.out.find("good.c"), std::string::npos) << got.out;
  EXPECT_EQ(got.out.find("bad.md"), std::string::npos) << got.out;

  got = try_hook("kox-comments", {"--files", "good.c", "bad.md"});
  EXPECT_EQ(got.status, 0) << got.out << got.err;
}

// The message is re-flowed in place; the trailer, longer than the width,
// stays whole.
TEST_F(PreCommitHooks, CommitMessageHookReflowsTheMessageKeepingTrailers) {
  std::string message = folder_.path() + "/COMMIT_EDITMSG";
  write_text(message, "Fix it\n\nThe fox\njumps.\n\nSigned-off-by: A B <a@example.org>\n");
  RunResult got =
      try_hook("kox-commit-msg", {"--hook-stage", "commit-msg", "--commit-msg-filename", message});
  EXPECT_EQ(got.status, 0) << got.out << got.err;
  EXPECT_EQ(read_file(message), "Fix it\n\nThe fox jumps.\n\nSigned-off-by: A B <a@example.org>\n");
}

}  // namespace
}  // namespace kox::testing
