// The bytes of the lines of one section, kept for the whole run: each line
// is collected in place, zero-terminated and whole in one block. Blocks
// never move, so a finished line stays where it is until the store is
// cleared; clearing keeps every block for the next section, so a run
// allocates only while its sections keep growing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "support/error_message.h"
#include "support/memory.h"
#include "support/text_line.h"

namespace kox {

class TextStore {
 public:
  TextStore() = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;
  ~TextStore();

  // Room for `count` more bytes of the line being collected, and for its
  // terminator. The bytes collected so far may move to another block.
  // False (message written, the line as it was) when no block can be had.
  bool reserve(std::size_t count, ErrorMessage& message) {
    if (count < room_) return true;
    return move_line(count, message);
  }
  // After reserve: append bytes to the line being collected.
  void append(const char* bytes, std::size_t count) {
    std::memcpy(cursor_, bytes, count);
    cursor_ += count;
    room_ -= count;
  }
  void append_spaces(std::size_t count) {
    std::memset(cursor_, ' ', count);
    cursor_ += count;
    room_ -= count;
  }

  // The line being collected so far.
  const char* line_start() const { return line_; }
  long line_length() const { return cursor_ - line_; }

  // Terminates the line being collected and hands it out; the next byte
  // appended begins a new line. The line must be shorter than 2^31 bytes,
  // as TextLine holds them.
  TextLine finish_line() {
    *cursor_ = 0;
    TextLine line{line_, static_cast<std::int32_t>(cursor_ - line_)};
    line_ = ++cursor_;
    --room_;
    return line;
  }
  // Forgets the bytes collected for the current line.
  void discard_line() {
    room_ += static_cast<std::size_t>(cursor_ - line_);
    cursor_ = line_;
  }

  // Forgets every line; the blocks stay for reuse.
  void clear();

 private:
  struct Block {
    std::unique_ptr<Block> next;
    Owned<char[]> bytes;
    std::size_t capacity;
  };

  bool move_line(std::size_t count, ErrorMessage& message);

  std::unique_ptr<Block> first_;
  Block* block_ = nullptr;  // the block being filled
  char* line_ = nullptr;    // start of the line being collected
  char* cursor_ = nullptr;  // where its next byte goes
  std::size_t room_ = 0;    // bytes left in the block after the cursor
};

}  // namespace kox
