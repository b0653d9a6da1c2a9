// Runs the built kox-files over a scratch folder of files: which files it
// names, what it rewrites and what it leaves alone, byte for byte and time
// stamp for time stamp, and what a kill in the middle leaves behind.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <chrono>
#include <set>
#include <thread>

#include "testing/case_files.h"
#include "testing/programs.h"

extern char** environ;

namespace kox::testing {
namespace {

// At w20: two short lines join; a formatted line stays; lines indented
// 24 columns leave no room ("<width> (20) <= <prefix> (24) + ...").
const char kLoose[] = "one\ntwo\n";
const char kJoined[] = "one two\n";
const char kTooDeep[] = "                        x = 1\n                        y = 2\n";
const char kTooDeepReport[] = "<width> (20) <= <prefix> (24) + <suffix> (0)";

// A time stamp far in the past, so that any write shows.
const timespec kOldTime = {1000000000, 123456789};

class KoxFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }

  std::string path(const std::string& name) const { return folder_.path() + "/" + name; }

  void make(const std::string& name, const std::string& text, mode_t mode = 0644) {
    std::string file = path(name);
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    const timespec times[2] = {kOldTime, kOldTime};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  }

  struct stat info(const std::string& name) const {
    struct stat got = {};
    EXPECT_EQ(::lstat(path(name).c_str(), &got), 0) << name;
    return got;
  }

  void expect_untouched(const std::string& name, const std::string& text) const {
    EXPECT_EQ(read_file(path(name)), text) << name;
    struct stat got = info(name);
    EXPECT_EQ(got.st_mtim.tv_sec, kOldTime.tv_sec) << name;
    EXPECT_EQ(got.st_mtim.tv_nsec, kOldTime.tv_nsec) << name;
  }

  std::set<std::string> names() const {
    std::set<std::string> found;
    DIR* dir = ::opendir(folder_.path().c_str());
    if (dir == nullptr) return found;
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") found.insert(name);
    }
    ::closedir(dir);
    return found;
  }

  RunResult run(const std::vector<std::string>& args, EnvMap env = plain_environment()) {
    std::vector<std::string> argv{KOX_FILES_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, env, "");
  }

  TemporaryFolder folder_;
};

TEST_F(KoxFiles, CheckNamesTheFilesThatWouldChangeAndTouchesNone) {
  make("loose.txt", kLoose);
  make("joined.txt", kJoined);
  RunResult got = run({"--check", "w20", "--", path("loose.txt"), path("joined.txt")});
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.out, path("loose.txt") + "\n");
  EXPECT_EQ(got.err, "");
  expect_untouched("loose.txt", kLoose);
  expect_untouched("joined.txt", kJoined);

  // Nothing to change: status 0, silent; --check is the default.
  got = run({"w20", "--", path("joined.txt")});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "");
}

TEST_F(KoxFiles, WriteRewritesOnlyWhatChangesAndNamesWhatFails) {
  make("loose.txt", kLoose, 0640);
  make("joined.txt", kJoined);
  make("deep.txt", kTooDeep);
  RunResult got =
      run({"--write", "w20", "--", path("loose.txt"), path("deep.txt"), path("joined.txt")});
  EXPECT_EQ(got.status, 2);
  EXPECT_EQ(got.out, path("loose.txt") + "\n");
  EXPECT_EQ(got.err,
            "kox-files: " + path("deep.txt") + ": " + kTooDeepReport + "; left as it was\n");
  EXPECT_EQ(read_file(path("loose.txt")), kJoined);
  EXPECT_EQ(info("loose.txt").st_mode & 07777, 0640u);
  EXPECT_NE(info("loose.txt").st_mtim.tv_sec, kOldTime.tv_sec);
  expect_untouched("joined.txt", kJoined);
  expect_untouched("deep.txt", kTooDeep);
  EXPECT_EQ(names(), (std::set<std::string>{"loose.txt", "joined.txt", "deep.txt"}));

  // Done: a second run finds nothing more to change.
  got = run({"--write", "w20", "--", path("loose.txt"), path("joined.txt")});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, "");
}

TEST_F(KoxFiles, ProblemsWithOneFileDoNotStopTheOthers) {
  make("deep.txt", kTooDeep);
  make("loose.txt", kLoose);
  ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
  RunResult got = run({"--check", "w20", "--", path("missing.txt"), path("folder"),
                       path("deep.txt"), path("loose.txt")});
  EXPECT_EQ(got.status, 2);
  EXPECT_EQ(got.out, path("loose.txt") + "\n");
  EXPECT_EQ(got.err, "kox-files: " + path("missing.txt") + ": No such file or directory\n" +
                         "kox-files: " + path("folder") + ": not a regular file\n" + "kox-files: " +
                         path("deep.txt") + ": " + kTooDeepReport + "; left as it was\n");
}

TEST_F(KoxFiles, ReadOnlyFilesAreCheckedButNotRewritten) {
  make("locked.txt", kLoose, 0444);
  RunResult got = run({"--check", "w20", "--", path("locked.txt")});
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.out, path("locked.txt") + "\n");
  got = run({"--write", "w20", "--", path("locked.txt")});
  EXPECT_EQ(got.status, 2);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err,
            "kox-files: " + path("locked.txt") + ": the file is read-only; left as it was\n");
  expect_untouched("locked.txt", kLoose);
  EXPECT_EQ(names(), std::set<std::string>{"locked.txt"});
}

TEST_F(KoxFiles, WriteThroughASymbolicLinkRewritesTheFileItPointsTo) {
  make("target.txt", kLoose);
  ASSERT_EQ(::symlink("target.txt", path("link.txt").c_str()), 0);
  RunResult got = run({"--write", "w20", "--", path("link.txt")});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.out, path("link.txt") + "\n");
  ASSERT_TRUE(S_ISLNK(info("link.txt").st_mode));
  char target[64] = {};
  ASSERT_GT(::readlink(path("link.txt").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "target.txt");
  EXPECT_EQ(read_file(path("target.txt")), kJoined);
  EXPECT_EQ(names(), (std::set<std::string>{"link.txt", "target.txt"}));
}

TEST_F(KoxFiles, OptionWordsComeFromKoxinitAndTheArguments) {
  make("loose.txt", kLoose);
  EnvMap env = plain_environment();
  env["KOXINIT"] = "w20";
  // A report that E0 would send to standard output is still an error.
  make("deep.txt", kTooDeep);
  RunResult got = run({"--check", "E0", "--", path("loose.txt"), path("deep.txt")}, env);
  EXPECT_EQ(got.status, 2);
  EXPECT_EQ(got.out, path("loose.txt") + "\n");
  EXPECT_EQ(got.err,
            "kox-files: " + path("deep.txt") + ": " + kTooDeepReport + "; left as it was\n");
  // Without KOXINIT, at the default width 72, the deep lines fit: they
  // join behind their shared indentation.
  got = run({"--check", "--", path("deep.txt")});
  EXPECT_EQ(got.status, 1) << got.err;
  EXPECT_EQ(got.out, path("deep.txt") + "\n");
}

// --by-type gives Markdown and commit messages m k: at w20 a list
// item's second line is indented under its text, and a trailer longer
// than the width stays whole. Source files get x with their language:
// their comments are re-flowed and their code kept (a CMakeLists.txt of
// code alone is as it was). Other files are skipped, named on standard
// error, and change nothing in the status.
TEST_F(KoxFiles, ByTypeAddsWordsByFileNameAndSkipsTheRest) {
  const std::string list = "- one quick brown fox jumps\n- two\n";
  const std::string message = "Fix it\n\nThe fox\njumps.\n\nSigned-off-by: A B <a@example.org>\n";
  make("list.md", list);
  make("NOTES.MD", kLoose);
  make("CMakeLists.txt", kLoose);
  make("done.markdown", kJoined);
  make("main.c", "// one\n// two\nint one;\nint two;\n");
  make("tool.py", "# one\n# two\none = 2\n");
  make("notes.txt", kLoose);
  make("COMMIT_EDITMSG", message);
  const std::vector<std::string> files{
      path("list.md"), path("NOTES.MD"),       path("done.markdown"),  path("main.c"),
      path("tool.py"), path("CMakeLists.txt"), path("COMMIT_EDITMSG"), path("notes.txt")};
  const std::string skipped =
      "kox-files: " + path("notes.txt") + ": skipped: no option words for this kind of file\n";
  std::vector<std::string> args{"--check", "--by-type", "w20", "--"};
  args.insert(args.end(), files.begin(), files.end());
  RunResult got = run(args);
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.out, path("list.md") + "\n" + path("NOTES.MD") + "\n" + path("main.c") + "\n" +
                         path("tool.py") + "\n" + path("COMMIT_EDITMSG") + "\n");
  EXPECT_EQ(got.err, skipped);

  args[0] = "--write";
  got = run(args);
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err, skipped);
  EXPECT_EQ(read_file(path("list.md")), "- one quick brown\n  fox jumps\n- two\n");
  EXPECT_EQ(read_file(path("NOTES.MD")), kJoined);
  EXPECT_EQ(read_file(path("main.c")), "// one two\nint one;\nint two;\n");
  EXPECT_EQ(read_file(path("tool.py")), "# one two\none = 2\n");
  EXPECT_EQ(read_file(path("COMMIT_EDITMSG")),
            "Fix it\n\nThe fox jumps.\n\nSigned-off-by: A B <a@example.org>\n");
  expect_untouched("done.markdown", kJoined);
  expect_untouched("CMakeLists.txt", kLoose);
  expect_untouched("notes.txt", kLoose);

  // Only skipped files: nothing to do, and no failure.
  got = run({"--check", "--by-type", "w20", "--", path("notes.txt")});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, "");
}

TEST_F(KoxFiles, WordsKoxRefusesOrThatAskForHelpStopBeforeAnyFile) {
  make("loose.txt", kLoose);
  struct Case {
    std::vector<std::string> words;
    std::string err;
  } cases[] = {
      {{"w20", "z"}, "kox-files: Bad argument: z\n"},
      {{"T0"}, "kox-files: <Tab> must not be 0.\n"},
      {{"help"}, "kox-files: the option words ask for kox's help or version, not for re-flowing\n"},
      {{"w20", "version"},
       "kox-files: the option words ask for kox's help or version, not for re-flowing\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--write"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    args.insert(args.end(), {"--", path("loose.txt")});
    RunResult got = run(args);
    EXPECT_EQ(got.status, 2) << c.words[0];
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, c.err);
    expect_untouched("loose.txt", kLoose);
  }
}

TEST_F(KoxFiles, UsageErrors) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"w20", "a.txt"}, {"--check", "--write", "--", "a.txt"}, {"--quiet", "--", "a.txt"}}) {
    RunResult got = run(args);
    EXPECT_EQ(got.status, 2) << args[0];
    EXPECT_EQ(got.out, "");
    EXPECT_NE(got.err.find(
                  "usage: kox-files [--check | --write] [--by-type] [option-word ...] -- FILE ..."),
              std::string::npos)
        << got.err;
  }
  RunResult got = run({"--help"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out.compare(0, 17, "usage: kox-files "), 0) << got.out;
}

class KoxFilesKilled : public KoxFiles {
 protected:
  // Kills kox-files with `signal_number` while it rewrites many files, and
  // checks that every file is then either old or new, never a mixture.
  // Returns the number of temporary files left, which are checked to bear
  // the documented name.
  std::size_t kill_midway(int signal_number) {
    const int count = 400;
    std::vector<std::string> argv{KOX_FILES_EXECUTABLE, "--write", "w20", "--"};
    // 200 lines of one word, "one" and "two" by turns: no line shares a
    // first or last character with its neighbour, so nothing is an affix.
    // At w20 five words fill a line (19 columns; six would take 23).
    std::string loose, joined;
    for (int i = 0; i < 200; ++i) loose += i % 2 == 0 ? "one\n" : "two\n";
    for (int i = 0; i < 40; ++i)
      joined += i % 2 == 0 ? "one two one two one\n" : "two one two one two\n";
    for (int i = 0; i < count; ++i) {
      std::string name = "f" + std::to_string(i) + ".txt";
      make(name, loose);
      argv.push_back(path(name));
    }
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    if (pid <= 0) return 0;
    // Waits until a quarter of the files are new, then kills.
    std::string watched = path("f" + std::to_string(count / 4) + ".txt");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (read_file(watched) == loose && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, signal_number);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);

    std::size_t temporaries = 0, old_count = 0, new_count = 0;
    for (const std::string& name : names()) {
      if (name.front() == '.') {
        // ".f12.txt.kox-files-" and six characters.
        EXPECT_EQ(name.size() - name.find(".kox-files-"), 17u) << name;
        EXPECT_EQ(name.compare(0, 2, ".f"), 0) << name;
        ++temporaries;
        continue;
      }
      std::string text = read_file(path(name));
      if (text == loose) {
        ++old_count;
      } else {
        EXPECT_EQ(text, joined) << name;
        ++new_count;
      }
    }
    EXPECT_EQ(old_count + new_count, static_cast<std::size_t>(count));
    EXPECT_GE(new_count, 1u);
    return temporaries;
  }
};

TEST_F(KoxFilesKilled, SigkillLeavesEveryFileOldOrNewAndAtMostOneTemporaryFile) {
  EXPECT_LE(kill_midway(SIGKILL), 1u);
}

TEST_F(KoxFilesKilled, SigtermLeavesEveryFileOldOrNewAndNoTemporaryFile) {
  EXPECT_EQ(kill_midway(SIGTERM), 0u);
}

}  // namespace
}  // namespace kox::testing
