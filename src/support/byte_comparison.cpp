/*
 * Compares an input stream with an output stream that arrive in pieces, holding only the bytes by
 * which one side is ahead of the other. take() matches new bytes against the other side's held
 * surplus and counts the newlines that match. differ() records the first changed line and drops
 * the buffer when the bytes mismatch, when output goes on past the end of input, or when bytes are
 * still held at finish().
 */
#include "support/byte_comparison.h"

#include <algorithm>
#include <cstring>

namespace kox {

void ByteComparison::take(Side side, const unsigned char* bytes, std::size_t size) {
  if (decided() || size == 0) return;
  // New bytes are compared only when the held surplus belongs to the other side.
  if (begin_ < end_ && ahead_ != side) {
    const std::size_t count = std::min(size, end_ - begin_);
    const unsigned char* held = held_.get() + begin_;
    const std::size_t same =
        static_cast<std::size_t>(std::mismatch(held, held + count, bytes).first - held);
    matched_lines_ += std::count(held, held + same, '\n');
    begin_ += same;
    if (same < count) {
      differ();
      return;
    }
    bytes += count;
    size -= count;
    if (size == 0) return;
  }
  // Output that goes on after the input has ended is a difference.
  if (side == kOutput && input_ended_) {
    differ();
    return;
  }
  ahead_ = side;
  if (!keep(bytes, size)) {
    out_of_memory_ = true;
    held_.reset();
  }
}

bool ByteComparison::keep(const unsigned char* bytes, std::size_t size) {
  // Once nothing is held, writing starts again at the front of the buffer.
  if (begin_ == end_) begin_ = end_ = 0;
  if (size > capacity_ - end_) {
    const std::size_t kept = end_ - begin_;
    // The held bytes are moved to the front when they fit within half the capacity; otherwise the
    // buffer grows.
    if (kept + size <= capacity_ / 2) {
      std::memmove(held_.get(), held_.get() + begin_, kept);
    } else {
      // Doubling keeps the copying linear in the bytes held.
      const std::size_t capacity = std::max(2 * capacity_, kept + size);
      Owned<unsigned char[]> block = allocate_array<unsigned char>(capacity);
      if (block == nullptr) return false;
      if (kept > 0) std::memcpy(block.get(), held_.get() + begin_, kept);
      held_ = std::move(block);
      capacity_ = capacity;
    }
    begin_ = 0;
    end_ = kept;
  }
  std::memcpy(held_.get() + end_, bytes, size);
  end_ += size;
  return true;
}

void ByteComparison::end_input() {
  input_ended_ = true;
  // Output already held past the end of input can never be matched.
  if (!decided() && begin_ < end_ && ahead_ == kOutput) differ();
}

void ByteComparison::finish() {
  end_input();
  // Bytes still held at the end mean that one side is longer than the other.
  if (!decided() && begin_ < end_) differ();
}

void ByteComparison::differ() {
  changed_line_ = matched_lines_ + 1;
  held_.reset();
  capacity_ = begin_ = end_ = 0;
}

}  // namespace kox
