// A growable sequence of fixed-size items stored in a chain of blocks
// that never move: each new block holds twice as many items as the one
// before, and clearing keeps every block for reuse.
#pragma once

#include <cstddef>
#include <cstring>

#include "support/error_message.h"

namespace kox {

struct ItemBlock {
  ItemBlock* next;
  unsigned char* items;
  std::size_t capacity;
  std::size_t base;  // items held by all blocks before this one
  std::size_t count;
};

struct ItemBuffer {
  ItemBlock* first_block;
  ItemBlock* fill_block;
  ItemBlock* read_block;  // null once reading has passed the last block
  std::size_t read_index;
  std::size_t item_size;
};

ItemBuffer* buffer_create(std::size_t item_size, ErrorMessage& message);
void buffer_destroy(ItemBuffer* buffer);
void buffer_clear(ItemBuffer* buffer);
std::size_t buffer_count(const ItemBuffer* buffer);
// New contiguous array of all items, released with release_bytes; null on
// an empty buffer (the message is then left alone) or on failure.
void* buffer_to_array(ItemBuffer* buffer, ErrorMessage& message);
void* buffer_next(ItemBuffer* buffer);

// Moves on to a spare or new block; false (message written) on failure.
bool buffer_grow(ItemBuffer* buffer, ErrorMessage& message);

// Inline because the section reader appends every input character here.
inline void buffer_append(ItemBuffer* buffer, const void* item, ErrorMessage& message) {
  ItemBlock* block = buffer->fill_block;
  if (block->count == block->capacity) {
    if (!buffer_grow(buffer, message)) return;
    block = buffer->fill_block;
  }
  std::memcpy(block->items + block->count * buffer->item_size, item, buffer->item_size);
  ++block->count;
  error_clear(message);
}

// buffer_append for a buffer of characters (item size 1), without the
// general copy: the section reader appends every input byte this way.
inline void buffer_append_char(ItemBuffer* buffer, char c, ErrorMessage& message) {
  ItemBlock* block = buffer->fill_block;
  if (block->count == block->capacity) {
    if (!buffer_grow(buffer, message)) return;
    block = buffer->fill_block;
  }
  block->items[block->count++] = static_cast<unsigned char>(c);
  error_clear(message);
}

}  // namespace kox
