/*
 * Supports tests that drive outside programs: find_program searches PATH, plain_environment copies
 * PATH and HOME where set, and TemporaryFolder makes a unique folder and deletes its whole tree
 * when destroyed.
 */
#include "testing/programs.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace kox::testing {

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t stop = folders.find(':', start);
    if (stop == std::string::npos) stop = folders.size();
    std::string candidate = folders.substr(start, stop - start) + "/" + name;
    // Empty entries, as in "a::b" or after a trailing colon, are skipped rather than tried as
    // "/name".
    if (stop > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = stop + 1;
  }
  return "";
}

EnvMap plain_environment() {
  EnvMap env;
  for (const char* name : {"PATH", "HOME"}) {
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  return env;
}

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kox-test-XXXXXX").string();
  // If mkdtemp fails, path_ stays empty and the destructor removes nothing.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace kox::testing
