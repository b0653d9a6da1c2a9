// Byte streams with inline per-character operations. An InStream reads a
// file descriptor through its own buffer, or a block of memory in place;
// an OutStream collects bytes in its own buffer and hands them to a file
// descriptor or to a string. Only buffer refills and flushes leave the
// inline path.
#pragma once

#include <cstddef>
#include <string>

#include "support/memory.h"

namespace kox {

inline constexpr int kEndOfInput = -1;

struct InStream {
  static constexpr std::size_t kCapacity = 1 << 16;

  const unsigned char* pos = nullptr;
  const unsigned char* end = nullptr;
  int fd = -1;          // -1: memory, nothing to refill from
  bool at_end = false;  // end of input is final once seen
  bool read_failed = false;
  Owned<unsigned char[]> storage;  // refill buffer for a descriptor

  // kEndOfInput, or the next byte as 0..255.
  int get() { return pos < end ? *pos++ : refill(); }
  // Pushes back the byte that the last get() returned (never end of input).
  void unget() { --pos; }

  int refill();
};

// Reads a descriptor; false when the refill buffer cannot be allocated.
bool instream_open_fd(InStream& in, int fd);
// Reads the given bytes in place; they must outlive the stream.
void instream_open_memory(InStream& in, const char* data, std::size_t size);

struct OutStream {
  static constexpr std::size_t kCapacity = 1 << 16;

  unsigned char buffer[kCapacity];
  std::size_t length = 0;
  int fd = -1;
  std::string* sink = nullptr;  // used when fd is -1
  bool write_failed = false;

  void put(char c) {
    if (length == kCapacity) flush();
    buffer[length++] = static_cast<unsigned char>(c);
  }
  void write(const char* text, std::size_t size);
  void write(const char* text);
  void flush();
};

void outstream_open_fd(OutStream& out, int fd);
// Appends everything written to *sink; reserve room in it beforehand when
// allocations are being made to fail.
void outstream_open_string(OutStream& out, std::string* sink);

}  // namespace kox
