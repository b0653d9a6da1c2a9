/*
 * Reads fixture files and runs kox one of two ways. run_in_process calls kox_main directly, with
 * memory streams and an environment lookup over the given map. run_executable and run_program
 * spawn a child whose standard input, output and error are temporary files, wait for it, then read
 * the outputs back and delete the files. Both fill a RunResult whose status stays -1 when no exit
 * status was obtained.
 */
#include "testing/case_files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "driver/entry.h"
#include "support/streams.h"

namespace kox::testing {

std::string read_file(const std::string& path, const std::string& fallback) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return fallback;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool file_exists(const std::string& path) {
  return std::ifstream(path).good();
}

// A last line without a newline is kept, and a trailing newline adds no empty line because the
// loop stops once start passes the end; "a\n\nb" gives "a", "", "b".
std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::string text = read_file(path);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find('\n', start);
    if (stop == std::string::npos) stop = text.size();
    lines.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return lines;
}

namespace {

// The lookup callback handed to Environment: `context` is the EnvMap, and a name not in the map
// reads as unset (null); the returned pointer lives as long as the map entry.
const char* lookup(const char* name, const void* context) {
  const auto& env = *static_cast<const EnvMap*>(context);
  auto found = env.find(name);
  return found == env.end() ? nullptr : found->second.c_str();
}

// Program name first, then the arguments, then the null terminator execution expects; the pointers
// borrow from `args`, which must outlive the result.
std::vector<const char*> argument_vector(const std::vector<std::string>& args,
                                         const char* program) {
  std::vector<const char*> argv{program};
  for (const auto& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  return argv;
}

// Writes `contents` into a new mkstemp file, looping over short writes; returns the path, or an
// empty string when the file could not be created.
std::string temporary_file(const std::string& contents) {
  char name[] = "/tmp/kox-case-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return "";
  std::size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return name;
}

}  // namespace

RunResult run_in_process(const std::vector<std::string>& args, const EnvMap& env,
                         const std::string& input) {
  RunResult result;
  InStream in;
  instream_open_memory(in, input.data(), input.size());
  auto out = std::make_unique<OutStream>();
  auto err = std::make_unique<OutStream>();
  outstream_open_string(*out, &result.out);
  outstream_open_string(*err, &result.err);
  auto argv = argument_vector(args, "kox");
  Environment environment{lookup, &env};
  // The streams write straight into result.out and result.err, so nothing needs copying back after
  // the call.
  result.status = kox_main(argv.data(), environment, in, *out, *err);
  return result;
}

RunResult run_executable(const std::vector<std::string>& args, const EnvMap& env,
                         const std::string& input) {
  std::vector<std::string> argv{KOX_EXECUTABLE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, env, input);
}

RunResult run_program(const std::vector<std::string>& args, const EnvMap& env,
                      const std::string& input) {
  RunResult result;
  std::string in_path = temporary_file(input);
  std::string out_path = temporary_file("");
  std::string err_path = temporary_file("");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The output files already exist from temporary_file, so they are opened without O_CREAT;
  // O_TRUNC empties them.
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_TRUNC, 0);
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : env) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : env_strings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // args[0] serves both as the path spawned and as the child's argv[0].
  std::vector<std::string> rest(args.begin() + 1, args.end());
  auto argv = argument_vector(rest, args[0].c_str());
  pid_t pid;
  // If spawning fails the status stays -1; a child ended by a signal also gives -1.
  if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, const_cast<char* const*>(argv.data()),
                  envp.data()) == 0) {
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  std::remove(in_path.c_str());
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return result;
}

}  // namespace kox::testing
