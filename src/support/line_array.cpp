/*
 * A LineArray owns an array of line pointers up to its null terminator and frees each line, then
 * the array. The builder collects the pointers in an item buffer, and finish appends the null
 * terminator and copies the pointers out as one array.
 */
#include "support/line_array.h"

#include <utility>

namespace kox {

// end_ is set after lines_, in declaration order, so it reads the array just taken; with no array
// it stays null and the loop does not run.
LineArray::LineArray(Owned<char*[]> lines) : lines_(std::move(lines)), end_(lines_.get()) {
  while (end_ != nullptr && *end_ != nullptr) ++end_;
}

LineArray::LineArray(LineArray&& other) noexcept
    : lines_(std::move(other.lines_)), end_(std::exchange(other.end_, nullptr)) {}

LineArray& LineArray::operator=(LineArray&& other) noexcept {
  if (this != &other) {
    // The lines this array held are freed before it takes the other's.
    release();
    lines_ = std::move(other.lines_);
    end_ = std::exchange(other.end_, nullptr);
  }
  return *this;
}

LineArray::~LineArray() {
  release();
}

void LineArray::release() noexcept {
  for (char** line = lines_.get(); line != end_; ++line) release_bytes(*line);
  lines_.reset();
  end_ = nullptr;
}

LineArrayBuilder::~LineArrayBuilder() {
  if (pointers_ == nullptr) return;
  while (void* item = buffer_next(*pointers_)) release_bytes(*static_cast<char**>(item));
}

bool LineArrayBuilder::start(ErrorMessage& message) {
  pointers_ = buffer_create(sizeof(char*), message);
  return pointers_ != nullptr;
}

bool LineArrayBuilder::add(Owned<char[]> line, ErrorMessage& message) {
  char* text = line.get();
  if (!buffer_append(*pointers_, &text, message)) return false;
  // Ownership is let go only after the append succeeded; on failure the Owned still frees the
  // line.
  line.release();
  return true;
}

LineArray LineArrayBuilder::finish(ErrorMessage& message) {
  char* terminator = nullptr;
  // On failure the builder keeps its pointer buffer, so the lines stay with it.
  if (!buffer_append(*pointers_, &terminator, message)) return LineArray();
  Owned<char*[]> lines = buffer_to_array<char*>(*pointers_, message);
  if (lines == nullptr) return LineArray();
  // The array holds every line now; the builder must no longer release them.
  pointers_.reset();
  return LineArray(std::move(lines));
}

}  // namespace kox
