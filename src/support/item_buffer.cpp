#include "support/item_buffer.h"

#include <new>

#include "support/memory.h"

namespace kox {

ItemBuffer* buffer_create(std::size_t item_size, ErrorMessage& message) {
  std::size_t capacity = 124 / item_size;
  if (capacity <= 3) capacity = 4;
  auto* buffer = new (std::nothrow) ItemBuffer;
  auto* block = new (std::nothrow) ItemBlock;
  auto* items = allocate_items<unsigned char>(capacity * item_size);
  if (buffer == nullptr || block == nullptr || items == nullptr) {
    delete buffer;
    delete block;
    release_bytes(items);
    error_out_of_memory(message);
    return nullptr;
  }
  *block = ItemBlock{nullptr, items, capacity, 0, 0};
  *buffer = ItemBuffer{block, block, block, 0, item_size};
  error_clear(message);
  return buffer;
}

void buffer_destroy(ItemBuffer* buffer) {
  ItemBlock* block = buffer->first_block;
  while (block != nullptr) {
    ItemBlock* next = block->next;
    release_bytes(block->items);
    delete block;
    block = next;
  }
  delete buffer;
}

void buffer_clear(ItemBuffer* buffer) {
  for (ItemBlock* block = buffer->first_block; block != nullptr; block = block->next) {
    block->count = 0;
  }
  buffer->fill_block = buffer->first_block;
}

std::size_t buffer_count(const ItemBuffer* buffer) {
  return buffer->fill_block->base + buffer->fill_block->count;
}

bool buffer_grow(ItemBuffer* buffer, ErrorMessage& message) {
  ItemBlock* full = buffer->fill_block;
  if (full->next != nullptr) {
    buffer->fill_block = full->next;
    return true;
  }
  std::size_t capacity = full->count * 2;
  auto* block = new (std::nothrow) ItemBlock;
  unsigned char* items = nullptr;
  if (capacity / 2 == full->count && capacity <= static_cast<std::size_t>(-1) / buffer->item_size) {
    items = allocate_items<unsigned char>(capacity * buffer->item_size);
  }
  if (block == nullptr || items == nullptr) {
    delete block;
    release_bytes(items);
    error_out_of_memory(message);
    return false;
  }
  *block = ItemBlock{nullptr, items, capacity, full->base + full->count, 0};
  full->next = block;
  buffer->fill_block = block;
  return true;
}

void* buffer_to_array(ItemBuffer* buffer, ErrorMessage& message) {
  std::size_t count = buffer_count(buffer);
  if (count == 0) return nullptr;
  auto* array = allocate_items<unsigned char>(count * buffer->item_size);
  if (array == nullptr) {
    error_out_of_memory(message);
    return nullptr;
  }
  for (ItemBlock* block = buffer->first_block;; block = block->next) {
    std::memcpy(array + block->base * buffer->item_size, block->items,
                block->count * buffer->item_size);
    if (block == buffer->fill_block) break;
  }
  error_clear(message);
  return array;
}

void* buffer_next(ItemBuffer* buffer) {
  ItemBlock* block = buffer->read_block;
  if (block == nullptr || buffer->read_index >= block->count) return nullptr;
  void* item = block->items + buffer->read_index * buffer->item_size;
  if (++buffer->read_index == block->capacity) {
    buffer->read_block = block->next;
    buffer->read_index = 0;
  }
  return item;
}

}  // namespace kox
