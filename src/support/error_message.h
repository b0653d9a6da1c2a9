// The one error channel: a fixed 163-byte text that a failing operation
// fills with exactly one message, ending in a newline. An operation that
// can fail takes the message last and returns false (or a null handle)
// after writing it; it leaves the message alone when it succeeds. Callers
// write `if (!op(..., message)) return false;`, so the first failure ends
// everything.
#pragma once

#include <cstddef>

namespace kox {

inline constexpr std::size_t kErrorMessageSize = 163;

struct ErrorMessage {
  char text[kErrorMessageSize] = {};
};

inline bool error_is_set(const ErrorMessage& message) {
  return message.text[0] != 0;
}

// printf-style; the result is cut to fit, though every caller limits
// embedded user text with a precision so nothing is ever cut.
void error_set(ErrorMessage& message, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

void error_out_of_memory(ErrorMessage& message);

// Standard input or output failed: input was lost, or output was not
// written.
void error_read_failed(ErrorMessage& message);
void error_write_failed(ErrorMessage& message);

// An internal inconsistency, numbered by the place that detected it.
void error_impossibility(ErrorMessage& message, int number);

}  // namespace kox
