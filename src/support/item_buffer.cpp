/*
 * Items live in a chain of blocks. Creation makes the first block, appending writes into the last
 * block and links a new one of twice its capacity when it is full, and copying walks the chain
 * into one array, putting each block's items at its base offset.
 */
#include "support/item_buffer.h"

#include <cstring>

namespace kox {

namespace {

// Adds a block twice the size of the full last one; false (message
// written) on failure.
bool buffer_grow(ItemBuffer& buffer, ErrorMessage& message) {
  ItemBlock* full = buffer.fill_block;
  std::size_t capacity = full->count * 2;
  auto block = make_owned<ItemBlock>();
  Owned<unsigned char[]> items;
  // The doubled capacity must not wrap, which halving it again detects, and its byte size must fit
  // in size_t; otherwise items stays null and growth reports out of memory.
  if (capacity / 2 == full->count && capacity <= static_cast<std::size_t>(-1) / buffer.item_size) {
    items = allocate_array<unsigned char>(capacity * buffer.item_size);
  }
  if (block == nullptr || items == nullptr) {
    error_out_of_memory(message);
    return false;
  }
  *block = ItemBlock{nullptr, std::move(items), capacity, full->base + full->count, 0};
  full->next = std::move(block);
  buffer.fill_block = full->next.get();
  return true;
}

}  // namespace

ItemBufferPtr buffer_create(std::size_t item_size, ErrorMessage& message) {
  // The first block takes about 124 bytes of items, and at least four items. E.g. item size 8
  // gives 15 items; size 40 gives 3, raised to 4.
  std::size_t capacity = 124 / item_size;
  if (capacity <= 3) capacity = 4;
  // All three allocations are made before any is tested.
  auto buffer = make_owned<ItemBuffer>();
  auto block = make_owned<ItemBlock>();
  auto items = allocate_array<unsigned char>(capacity * item_size);
  if (buffer == nullptr || block == nullptr || items == nullptr) {
    error_out_of_memory(message);
    return nullptr;
  }
  *block = ItemBlock{nullptr, std::move(items), capacity, 0, 0};
  ItemBlock* first = block.get();
  *buffer = ItemBuffer{std::move(block), first, item_size};
  return buffer;
}

std::size_t buffer_count(const ItemBuffer& buffer) {
  return buffer.fill_block->base + buffer.fill_block->count;
}

bool buffer_append(ItemBuffer& buffer, const void* item, ErrorMessage& message) {
  // A new block is sought only when the last one is full, so a failed growth leaves the chain as
  // it was.
  if (buffer.fill_block->count == buffer.fill_block->capacity && !buffer_grow(buffer, message)) {
    return false;
  }
  ItemBlock* block = buffer.fill_block;
  std::memcpy(block->items.get() + block->count * buffer.item_size, item, buffer.item_size);
  ++block->count;
  return true;
}

void buffer_copy_items(const ItemBuffer& buffer, void* destination) {
  auto* out = static_cast<unsigned char*>(destination);
  // The fill block is always reached, so the walk needs no other stop and copies that last block
  // before leaving.
  for (const ItemBlock* block = buffer.first_block.get();; block = block->next.get()) {
    std::memcpy(out + block->base * buffer.item_size, block->items.get(),
                block->count * buffer.item_size);
    if (block == buffer.fill_block) break;
  }
}

}  // namespace kox
