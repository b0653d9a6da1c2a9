/*
 * Starts a program with a given descriptor as its standard input and its standard output and error
 * on two pipes, reads both pipes to their end, then waits for it to exit. run_child opens the two
 * Pipe values, spawns the child with the pipes' write ends duplicated onto descriptors 1 and 2,
 * closes its own write ends, lets collect drain both, and takes the exit status or signal from
 * waitpid. When a pipe cannot be opened or the spawn fails, started stays false and err holds the
 * reason.
 */
#include "files/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace kox::files {
namespace {

// Both ends of a pipe, closed on scope exit unless taken.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
  bool open() {
    int ends[2];
    // Close-on-exec keeps these ends out of the child; the copies dup2 makes onto 1 and 2 do not
    // carry the flag, so only those stay open in it.
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    read_end = ends[0];
    write_end = ends[1];
    return true;
  }
  void close_write() {
    if (write_end >= 0) ::close(write_end);
    write_end = -1;
  }
  ~Pipe() {
    close_write();
    if (read_end >= 0) ::close(read_end);
  }
};

// Reads both pipes until both reach their end, whichever the child fills
// first, so that neither can block it.
void collect(Pipe& out_pipe, Pipe& err_pipe, ChildResult& result) {
  pollfd fds[2] = {{out_pipe.read_end, POLLIN, 0}, {err_pipe.read_end, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  char buffer[65536];
  int open_count = 2;
  while (open_count > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      // A poll failure other than an interruption ends the reading; the child is still waited for.
      return;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      // End of file or a read error marks the pipe finished; poll then skips it because its
      // descriptor is negative.
      if (got <= 0) {
        fds[i].fd = -1;
        --open_count;
      } else {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
}

}  // namespace

ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      int input_fd) {
  ChildResult result;
  Pipe out_pipe, err_pipe;
  if (!out_pipe.open() || !err_pipe.open()) {
    result.err = std::strerror(errno);
    return result;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input_fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_pipe.write_end, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe.write_end, STDERR_FILENO);
  pid_t pid = 0;
  int failed = program.find('/') == std::string::npos
                   ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                   : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    result.err = std::strerror(failed);
    return result;
  }
  result.started = true;
  // Until the parent's write ends are closed, the reads never see end of file and collect would
  // wait forever.
  out_pipe.close_write();
  err_pipe.close_write();
  collect(out_pipe, err_pipe, result);
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wait_status)) {
    result.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    result.signal = WTERMSIG(wait_status);
  }
  return result;
}

}  // namespace kox::files
