// Line arrays: a null-terminated array of separately allocated,
// zero-terminated strings, owned as a whole by a LineArray, and the
// builder that collects such strings one by one.
#pragma once

#include <cstddef>

#include "support/error_message.h"
#include "support/item_buffer.h"
#include "support/memory.h"

namespace kox {

class LineArray {
 public:
  LineArray() = default;
  // Takes the array and every string up to its terminating null pointer.
  explicit LineArray(Owned<char*[]> lines);
  LineArray(LineArray&& other) noexcept;
  LineArray& operator=(LineArray&& other) noexcept;
  ~LineArray();

  // False for a handle that holds no array (moved from, or a failed call).
  explicit operator bool() const { return lines_ != nullptr; }
  char** begin() const { return lines_.get(); }
  char** end() const { return end_; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - lines_.get()); }
  bool empty() const { return end_ == lines_.get(); }

 private:
  void release() noexcept;

  Owned<char*[]> lines_;
  char** end_ = nullptr;  // the terminating null pointer
};

// Collects lines in order and hands them over as one LineArray. Lines that
// were added but not handed over are released with the builder.
class LineArrayBuilder {
 public:
  ~LineArrayBuilder();

  // Creates the pointer buffer; false (message written) on failure.
  bool start(ErrorMessage& message);
  // Takes `line` over; on failure (message written) it is released.
  bool add(Owned<char[]> line, ErrorMessage& message);
  // All lines added, in order; no array (message written) on failure.
  LineArray finish(ErrorMessage& message);

 private:
  ItemBufferPtr pointers_;  // char* of every line added and still held
};

}  // namespace kox
