// Reading test fixtures and running kox, in-process or as a process.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kox::testing {

// The whole file, or `fallback` when it does not exist.
std::string read_file(const std::string& path, const std::string& fallback = "");
bool file_exists(const std::string& path);
// The file's lines without their newlines; no file gives no lines.
std::vector<std::string> read_lines(const std::string& path);

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;
};

using EnvMap = std::map<std::string, std::string>;

// Calls the entry operation with memory streams.
RunResult run_in_process(const std::vector<std::string>& args, const EnvMap& env,
                         const std::string& input);
// Runs the built executable with exactly the given environment.
RunResult run_executable(const std::vector<std::string>& args, const EnvMap& env,
                         const std::string& input);
// Runs `argv[0]` (a path) with the given arguments and environment.
RunResult run_program(const std::vector<std::string>& argv, const EnvMap& env,
                      const std::string& input);

}  // namespace kox::testing
