// Running a filter program as a child process: a file descriptor as its
// standard input, its standard output and standard error collected.
#pragma once

#include <string>
#include <vector>

namespace kox::files {

struct ChildResult {
  bool started = false;  // false: the program could not be run (see `err`)
  int status = -1;       // the exit status, or -1 when a signal ended it
  int signal = 0;        // the signal that ended it, or 0
  std::string out;
  std::string err;
};

// Runs `program` (a path, or a name looked up along PATH when it holds no
// "/") with `args` after the program name and `input_fd` as its standard
// input, and waits for it. The environment is passed on unchanged.
ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      int input_fd);

}  // namespace kox::files
