#include "support/error_message.h"

#include <cstdarg>
#include <cstdio>

namespace kox {

void error_set(ErrorMessage& message, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(message.text, sizeof message.text, format, args);
  va_end(args);
}

void error_out_of_memory(ErrorMessage& message) {
  error_set(message, "Out of memory.\n");
}

void error_read_failed(ErrorMessage& message) {
  error_set(message, "Cannot read standard input.\n");
}

void error_write_failed(ErrorMessage& message) {
  error_set(message, "Cannot write standard output.\n");
}

void error_impossibility(ErrorMessage& message, int number) {
  error_set(message, "Impossibility #%d has occurred.  Please report it.\n", number);
}

}  // namespace kox
