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

// The most bytes of quoted text a message can hold after the fixed text
// given (a literal, whose size N counts its terminator); the newline and
// the terminator take two more.
// Example: "Bad argument: " is 14 bytes, so 163 - 14 - 2 = 147.
template <std::size_t N>
constexpr int error_room_after(const char (&)[N]) {
  return static_cast<int>(kErrorMessageSize - (N - 1) - 2);
}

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
bool error_is_out_of_memory(const ErrorMessage& message);

// Standard input or output failed: input was lost, or output was not
// written.
void error_read_failed(ErrorMessage& message);
void error_write_failed(ErrorMessage& message);

// An internal inconsistency, numbered by the place that detected it.
void error_impossibility(ErrorMessage& message, int number);

}  // namespace kox
