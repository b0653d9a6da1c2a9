// A growable sequence of fixed-size items stored in a chain of blocks
// that never move: each new block holds twice as many items as the one
// before, and clearing keeps every block for reuse.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#include "support/error_message.h"
#include "support/memory.h"

namespace kox {

struct ItemBlock {
  std::unique_ptr<ItemBlock> next;
  Owned<unsigned char[]> items;
  std::size_t capacity;
  std::size_t base;  // items held by all blocks before this one
  std::size_t count;
};

struct ItemBuffer {
  std::unique_ptr<ItemBlock> first_block;
  ItemBlock* fill_block;
  ItemBlock* read_block;  // null once reading has passed the last block
  std::size_t read_index;
  std::size_t item_size;
};

using ItemBufferPtr = std::unique_ptr<ItemBuffer>;

// Null (message written) when it cannot be allocated.
ItemBufferPtr buffer_create(std::size_t item_size, ErrorMessage& message);
void buffer_clear(ItemBuffer& buffer);
std::size_t buffer_count(const ItemBuffer& buffer);
void* buffer_next(ItemBuffer& buffer);

// Copies every item, in order, to `destination`.
void buffer_copy_items(const ItemBuffer& buffer, void* destination);

// New contiguous array of all items as T, whose size is the item size;
// null on an empty buffer (the message is then left alone) or on failure.
template <class T>
Owned<T[]> buffer_to_array(const ItemBuffer& buffer, ErrorMessage& message) {
  std::size_t count = buffer_count(buffer);
  if (count == 0) return nullptr;
  Owned<T[]> array = allocate_array<T>(count);
  if (array == nullptr) {
    error_out_of_memory(message);
    return nullptr;
  }
  buffer_copy_items(buffer, array.get());
  return array;
}

// Moves on to a spare or new block; false (message written) on failure.
bool buffer_grow(ItemBuffer& buffer, ErrorMessage& message);

// Counts one more item at the end, in the block this returns, where it
// is the last: the buffer grows first when its fill block is full. Null
// (message written, buffer unchanged) when it cannot grow. Inline because
// the section reader appends every input character.
inline ItemBlock* buffer_extend(ItemBuffer& buffer, ErrorMessage& message) {
  ItemBlock* block = buffer.fill_block;
  if (block->count == block->capacity) {
    if (!buffer_grow(buffer, message)) return nullptr;
    block = buffer.fill_block;
  }
  ++block->count;
  return block;
}

// Copies `item_size` bytes from `item` to the end of the buffer.
inline bool buffer_append(ItemBuffer& buffer, const void* item, ErrorMessage& message) {
  ItemBlock* block = buffer_extend(buffer, message);
  if (block == nullptr) return false;
  std::memcpy(block->items.get() + (block->count - 1) * buffer.item_size, item, buffer.item_size);
  return true;
}

// buffer_append for a buffer of characters (item size 1), without the
// general copy.
inline bool buffer_append_char(ItemBuffer& buffer, char c, ErrorMessage& message) {
  ItemBlock* block = buffer_extend(buffer, message);
  if (block == nullptr) return false;
  block->items[block->count - 1] = static_cast<unsigned char>(c);
  return true;
}

}  // namespace kox
