// Finding and running the programs that some tests drive (groff, man,
// vim, cmake), which may be missing on a developer's machine.
#pragma once

#include <string>

#include "testing/case_files.h"

namespace kox::testing {

// The full path of `name` found along PATH, or "" when it is not there.
std::string find_program(const std::string& name);

// The calling process's PATH and HOME, for programs that need them.
EnvMap plain_environment();

// A new empty folder under the system's temporary folder; removed with
// everything in it when the value goes out of scope.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kox::testing
