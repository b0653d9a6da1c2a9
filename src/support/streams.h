// Byte streams with inline per-character operations. An InStream reads a
// file descriptor through its own buffer, or a block of memory in place
// (all at once, or in pieces through the same refill path as a descriptor);
// an OutStream collects bytes in its own buffer and hands them to a file
// descriptor or to a string. Only buffer refills and flushes leave the
// inline path. Readers that take whole runs of bytes at once use the
// buffered bytes [pos, end) directly and call load() for more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/byte_comparison.h"
#include "support/item_array.h"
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
  // A memory source: the bytes not handed out yet, and how they are handed.
  const unsigned char* rest = nullptr;
  const unsigned char* rest_end = nullptr;
  std::size_t piece = 0;      // the most bytes one refill hands out; 0: all
  bool fails_at_end = false;  // a read failure in place of the end of input
  // When set, is handed every byte read, once, in order, and the end.
  ByteComparison* comparison = nullptr;

  // kEndOfInput, or the next byte as 0..255.
  int get() { return pos < end ? *pos++ : refill(); }
  // Pushes back the byte that the last get() returned (never end of input).
  void unget() { --pos; }

  // Makes more bytes of input available in [pos, end) once those there
  // are used up (a refill drops the bytes before pos, so nothing can be
  // pushed back across it); false at the end of input, which is final.
  bool load();
  int refill() { return load() ? *pos++ : kEndOfInput; }
  // Looks ahead: makes `count` bytes (at most a few) available in
  // [pos, end), or as many as the input still holds. Like a refill it may
  // drop the bytes before pos.
  void ensure(std::size_t count);

 private:
  void compare(const unsigned char* bytes, std::size_t size) {
    if (comparison != nullptr) comparison->take_input(bytes, size);
  }
  void reach_end(bool failed);
};

// Reads a descriptor; false when the refill buffer cannot be allocated.
bool instream_open_fd(InStream& in, int fd);

// How a memory source hands out its bytes. Pieces and a failure at the
// end let tests reach the paths that a descriptor takes: reads split
// across refills, and input lost to a failed read.
struct MemoryDelivery {
  std::size_t piece = 0;  // at most this many bytes per refill; 0: all at once
  bool fails_at_end = false;
};

// Reads the given bytes in place; they must outlive the stream.
void instream_open_memory(InStream& in, const char* data, std::size_t size,
                          MemoryDelivery delivery = {});

struct OutStream {
  static constexpr std::size_t kCapacity = 1 << 16;

  unsigned char buffer[kCapacity];
  std::size_t length = 0;
  int fd = -1;
  std::string* sink = nullptr;  // used when fd is -1
  // Used when fd is -1 in place of sink: a failure to grow it is a failed
  // write, so that a run collecting text in memory meets no exception.
  ItemArray<char>* collect = nullptr;
  // When set, takes every byte in place of fd and sink: nothing is written.
  ByteComparison* comparison = nullptr;
  bool write_failed = false;

  void put(char c) {
    if (length == kCapacity) flush();
    buffer[length++] = static_cast<unsigned char>(c);
  }
  void write(const char* text, std::size_t size) {
    if (size <= kCapacity - length) {
      std::memcpy(buffer + length, text, size);
      length += size;
    } else {
      write_through(text, size);
    }
  }
  void write(const char* text);
  // `count` copies of the byte c. Mostly a space or two, which one store
  // of eight copies writes faster than a call (the copies past `count`
  // are overwritten later).
  void fill(char c, std::size_t count) {
    if (count <= 8 && kCapacity - length >= 8) {
      const std::uint64_t eight = std::uint64_t{0x0101010101010101} * static_cast<unsigned char>(c);
      std::memcpy(buffer + length, &eight, 8);
      length += count;
    } else if (count > kCapacity - length) {
      fill_through(c, count);
    } else {
      std::memset(buffer + length, c, count);
      length += count;
    }
  }
  void flush();

 private:
  void write_through(const char* text, std::size_t size);
  void fill_through(char c, std::size_t count);
  // Hands put(to, n) the buffer's room piece by piece, flushing between
  // the pieces, until `size` bytes are placed.
  template <class Put>
  void place_through(std::size_t size, Put put);
};

void outstream_open_fd(OutStream& out, int fd);
// Appends everything written to *sink; reserve room in it beforehand when
// allocations are being made to fail.
void outstream_open_string(OutStream& out, std::string* sink);
// Appends everything written to *collect.
void outstream_open_collect(OutStream& out, ItemArray<char>* collect);

}  // namespace kox
