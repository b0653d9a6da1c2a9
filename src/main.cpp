// Wires the real streams and environment into the entry operation.
#include <unistd.h>

#include <cstdlib>

#include "driver/entry.h"

namespace {

const char* lookup_environment(const char* name, const void*) {
  return std::getenv(name);
}

// Static storage rather than main's stack or the heap: each holds a
// 64 KiB buffer, and kox must run with the stack limited to 256 KB; and
// they must exist without an allocation, since the out-of-memory report
// for a failed input buffer is written through them.
kox::OutStream standard_output;
kox::OutStream standard_error;

}  // namespace

int main(int, char** argv) {
  kox::outstream_open_fd(standard_output, STDOUT_FILENO);
  kox::outstream_open_fd(standard_error, STDERR_FILENO);
  kox::InStream standard_input;
  if (!kox::instream_open_fd(standard_input, STDIN_FILENO)) {
    // No option is read yet, so the report goes to standard output, or
    // to standard error when standard output fails.
    const char* report = "kox error:\nOut of memory.\n";
    standard_output.write(report);
    standard_output.flush();
    if (standard_output.write_failed) {
      standard_error.write(report);
      standard_error.flush();
    }
    return 1;
  }
  kox::Environment environment{lookup_environment, nullptr};
  return kox::kox_main(argv, environment, standard_input, standard_output, standard_error);
}
