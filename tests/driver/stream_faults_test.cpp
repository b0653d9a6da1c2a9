// Faults of the standard streams, tried through the executable: a report
// is never lost with a failed standard output, a lost output is never
// success, the first failed write ends the run, descriptors left
// non-blocking are waited on, and a closed pipe ends kox by its signal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "driver/help_text.h"

namespace kox::testing {
namespace {

const std::string kCannotWrite = "kox error:\nCannot write standard output.\n";

// A descriptor closed when it goes out of scope.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int value) : fd(value) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

struct Pipe {
  Fd read_end;
  Fd write_end;
  Pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0) {
      read_end.fd = ends[0];
      write_end.fd = ends[1];
    }
  }
};

// An unlinked temporary file, for input given in full or output read back.
struct TempFile {
  Fd file;
  explicit TempFile(const std::string& contents = "") {
    char name[] = "/tmp/kox-faults-XXXXXX";
    file.fd = ::mkostemp(name, O_CLOEXEC);
    ::unlink(name);
    write_all(file.fd, contents);
    ::lseek(file.fd, 0, SEEK_SET);
  }
  std::string contents() const { return read_all_from(file.fd, 0); }

  static void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  static std::string read_all_from(int fd, off_t offset) {
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = ::pread(fd, chunk, sizeof chunk, offset)) > 0) {
      text.append(chunk, static_cast<std::size_t>(n));
      offset += n;
    }
    return text;
  }
};

// While it lives, writing into a pipe that kox has left fails with EPIPE
// instead of ending the test program by the signal.
struct SigpipeIgnored {
  struct sigaction saved {};
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &saved);
  }
  ~SigpipeIgnored() { ::sigaction(SIGPIPE, &saved, nullptr); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;
};

std::string read_to_end(int fd) {
  std::string text;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(n));
  return text;
}

// Starts `argv` with the given descriptors as its standard streams, an
// empty environment and SIGPIPE at its default disposition whatever the
// test runner does with it. Returns the process id, or -1.
pid_t start(const std::vector<std::string>& args, int in, int out, int err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  char* envp[] = {nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::vector<std::string> kox_command(const std::vector<std::string>& args) {
  std::vector<std::string> argv{KOX_EXECUTABLE};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The raw wait status, or -1 when the process has not ended within ten
// seconds (it is then killed): a hang fails the test instead of blocking it.
int wait_briefly(pid_t pid) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

int exit_status(int wait_status) {
  return wait_status != -1 && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

struct Outcome {
  std::string err;
  int status = -1;
};

// Runs kox on `input` with standard output on a device that accepts no
// byte, like a full disk.
Outcome run_into_full_device(const std::vector<std::string>& args, const std::string& input) {
  TempFile in(input);
  TempFile err;
  Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  pid_t pid = start(kox_command(args), in.file.fd, full.fd, err.file.fd);
  Outcome outcome;
  if (pid < 0) return outcome;
  outcome.status = exit_status(wait_briefly(pid));
  outcome.err = err.contents();
  return outcome;
}

// Paragraphs that come through unchanged, enough of them that the output
// outgrows the output buffer and is written while the input is read.
std::string unchanged_paragraphs(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += "one two three\n\n";
  return text;
}

TEST(StreamFaults, ReportsOfAFailedStandardOutputGoToStandardError) {
  const std::string help_text = kHelpText;
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string err;
    int status;
  };
  const Case cases[] = {
      // The text is lost: the report is moved to standard error, with or
      // without E.
      {{}, "a b\n", kCannotWrite, 1},
      {{"E1"}, "a b\n", kCannotWrite, 1},
      {{}, unchanged_paragraphs(20000), kCannotWrite, 1},
      // A help text or version line that cannot be written is the error.
      {{"help"}, "", kCannotWrite, 1},
      {{"-version"}, "", kCannotWrite, 1},
      {{"help", "E1"}, "", kCannotWrite, 1},  // stopped before E1
      // An error report lost with standard output is repeated in full.
      {{"zz"}, "", "kox error:\nBad argument: zz\n" + help_text, 1},
      {{"T0"}, "", "kox error:\n<Tab> must not be 0.\n", 1},
      // Nothing was meant for standard output: nothing is lost.
      {{"E1", "help"}, "", help_text, 0},
      {{}, "", "", 0},
      {{}, "\n", kCannotWrite, 1},
  };
  for (const Case& c : cases) {
    std::string label = c.args.empty() ? "(none)" : c.args[0];
    Outcome got = run_into_full_device(c.args, c.input);
    EXPECT_EQ(got.err, c.err) << label;
    EXPECT_EQ(got.status, c.status) << label;
  }
}

TEST(StreamFaults, AReportThatCannotBeWrittenIsNeverSuccess) {
  // Under E the reports go to standard error; here that is the device
  // that accepts nothing, and standard output is the file.
  TempFile in;
  TempFile out;
  Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  for (const char* word : {"version", "help"}) {
    pid_t pid = start(kox_command({"E1", word}), in.file.fd, out.file.fd, full.fd);
    EXPECT_EQ(exit_status(wait_briefly(pid)), 1) << word;
  }
  EXPECT_EQ(out.contents(), "");
}

TEST(StreamFaults, TheFirstFailedWriteEndsTheRun) {
  // Under R a too-long word is an error; it comes after enough text to
  // have been written (and failed) first, so it must not be reported.
  std::string input = unchanged_paragraphs(20000) + "abcdefghijklmnop\n";
  for (const char* err_option : {"E0", "E1"}) {
    Outcome got = run_into_full_device({err_option, "R", "w10"}, input);
    EXPECT_EQ(got.err, kCannotWrite) << err_option;
    EXPECT_EQ(got.status, 1) << err_option;
  }
}

TEST(StreamFaults, AFailedWriteEndsTheSectionBeingWritten) {
  // One section of 1,000 one-line paragraphs between vacant quote lines;
  // each becomes 2,000 lines of 9,999 bytes, 20 MB. Writing them all
  // would take minutes; kox must stop after the first.
  std::string input;
  for (int i = 0; i < 1000; ++i) input += "> word\n>\n";
  Outcome got = run_into_full_device({"h2000", "s1", "w9999"}, input);
  EXPECT_EQ(got.err, kCannotWrite);
  EXPECT_EQ(got.status, 1);
}

TEST(StreamFaults, AFailedWriteStopsReadingInput) {
  // The input pipe is never closed: kox ends only if it stops at the
  // failed write instead of reading on to the end of input.
  Pipe input;
  TempFile err;
  Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  pid_t pid = start(kox_command({}), input.read_end.fd, full.fd, err.file.fd);
  ASSERT_GT(pid, 0);
  input.read_end.reset();
  SigpipeIgnored guard;
  std::thread feeder(
      [fd = input.write_end.fd] { TempFile::write_all(fd, unchanged_paragraphs(20000)); });
  int status = wait_briefly(pid);
  input.write_end.reset();
  feeder.join();
  EXPECT_EQ(exit_status(status), 1);
  EXPECT_EQ(err.contents(), kCannotWrite);
}

TEST(StreamFaults, NonBlockingInputIsWaitedOn) {
  Pipe input;
  TempFile out;
  TempFile err;
  // The flag belongs to the pipe, so kox inherits it, as when another
  // process on the same pipe has set it.
  ASSERT_EQ(::fcntl(input.read_end.fd, F_SETFL, O_NONBLOCK), 0);
  pid_t pid = start(kox_command({}), input.read_end.fd, out.file.fd, err.file.fd);
  ASSERT_GT(pid, 0);
  input.read_end.reset();
  SigpipeIgnored guard;
  for (const char* piece : {"one two\n", "three\n", "\nfour\n"}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    TempFile::write_all(input.write_end.fd, piece);
  }
  input.write_end.reset();
  EXPECT_EQ(exit_status(wait_briefly(pid)), 0);
  EXPECT_EQ(err.contents(), "");
  EXPECT_EQ(out.contents(), "one two three\n\nfour\n");
}

TEST(StreamFaults, NonBlockingOutputIsWaitedOn) {
  // About a megabyte: far more than the pipe holds while nobody reads.
  std::string text = unchanged_paragraphs(70000);
  TempFile in(text);
  TempFile err;
  Pipe output;
  ASSERT_EQ(::fcntl(output.write_end.fd, F_SETFL, O_NONBLOCK), 0);
  pid_t pid = start(kox_command({}), in.file.fd, output.write_end.fd, err.file.fd);
  ASSERT_GT(pid, 0);
  output.write_end.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string got = read_to_end(output.read_end.fd);
  EXPECT_EQ(exit_status(wait_briefly(pid)), 0);
  EXPECT_EQ(err.contents(), "");
  EXPECT_TRUE(got == text) << "output of " << got.size() << " bytes differs from the input";
}

TEST(StreamFaults, AClosedPipeEndsKoxBySignal) {
  for (const char* err_option : {"E0", "E1"}) {
    TempFile in("a b\n");
    TempFile err;
    Pipe output;
    output.read_end.reset();
    pid_t pid = start(kox_command({err_option}), in.file.fd, output.write_end.fd, err.file.fd);
    ASSERT_GT(pid, 0);
    int status = wait_briefly(pid);
    EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << err_option;
    EXPECT_EQ(err.contents(), "") << err_option;
  }
}

TEST(StreamFaults, AClosedPipeWithTheSignalIgnoredIsAFailedWrite) {
  // A parent that ignores SIGPIPE hands that on; the write then fails
  // with EPIPE and is reported like any other failed write.
  for (const char* err_option : {"E0", "E1"}) {
    TempFile in("a b\n");
    TempFile err;
    Pipe output;
    output.read_end.reset();
    std::string command = std::string("trap '' PIPE; exec ") + KOX_EXECUTABLE + " " + err_option;
    pid_t pid = start({"/bin/sh", "-c", command}, in.file.fd, output.write_end.fd, err.file.fd);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(exit_status(wait_briefly(pid)), 1) << err_option;
    EXPECT_EQ(err.contents(), kCannotWrite) << err_option;
  }
}

}  // namespace
}  // namespace kox::testing
