// A growable sequence of fixed-size items stored in a chain of blocks
// that never move: each new block holds twice as many items as the one
// before, and the items come out as one contiguous array.
#pragma once

#include <cstddef>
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
  ItemBlock* fill_block;  // the last block
  std::size_t item_size;
};

using ItemBufferPtr = std::unique_ptr<ItemBuffer>;

// Null (message written) when it cannot be allocated.
ItemBufferPtr buffer_create(std::size_t item_size, ErrorMessage& message);
std::size_t buffer_count(const ItemBuffer& buffer);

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

// Copies `item_size` bytes from `item` to the end of the buffer, which
// grows by a new block when its last is full; false (message written,
// buffer unchanged) when it cannot grow.
bool buffer_append(ItemBuffer& buffer, const void* item, ErrorMessage& message);

}  // namespace kox
