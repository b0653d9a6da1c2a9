/*
 * Each failure writes its text into the one fixed-size message through vsnprintf, which cuts an
 * over-long result to fit the 163 bytes and always ends it with a terminator.
 */
#include "support/error_message.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kox {

void error_set(ErrorMessage& message, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(message.text, sizeof message.text, format, args);
  va_end(args);
}

namespace {
constexpr char kOutOfMemory[] = "Out of memory.\n";
}  // namespace

void error_out_of_memory(ErrorMessage& message) {
  error_set(message, "%s", kOutOfMemory);
}

// Out of memory is recognised by comparing the whole text with the fixed message, so a text that
// only begins the same way does not count.
bool error_is_out_of_memory(const ErrorMessage& message) {
  return std::strcmp(message.text, kOutOfMemory) == 0;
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
