// Wires the real streams and environment into the entry operation.
#include <unistd.h>

#include <cstdlib>

#include "driver/entry.h"

namespace {

const char* lookup_environment(const char* name, const void*) {
  return std::getenv(name);
}

kox::OutStream standard_output;
kox::OutStream standard_error;

}  // namespace

int main(int, char** argv) {
  kox::outstream_open_fd(standard_output, STDOUT_FILENO);
  kox::outstream_open_fd(standard_error, STDERR_FILENO);
  kox::InStream standard_input;
  if (!kox::instream_open_fd(standard_input, STDIN_FILENO)) {
    standard_output.write("kox error:\nOut of memory.\n");
    standard_output.flush();
    return 1;
  }
  kox::Environment environment{lookup_environment, nullptr};
  int status = kox::kox_main(argv, environment, standard_input, standard_output, standard_error);
  kox::instream_close(standard_input);
  return status;
}
