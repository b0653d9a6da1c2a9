#include "support/text_store.h"

#include <utility>

namespace kox {

namespace {

// The first block; later ones at least double. Most sections fit in it.
constexpr std::size_t kFirstBlock = 1 << 16;

}  // namespace

TextStore::~TextStore() {
  // Iteratively, so that a long chain cannot exhaust the stack.
  std::unique_ptr<Block> block = std::move(first_);
  while (block != nullptr) block = std::move(block->next);
}

void TextStore::clear() {
  block_ = first_.get();
  line_ = cursor_ = block_ != nullptr ? block_->bytes.get() : nullptr;
  room_ = block_ != nullptr ? block_->capacity : 0;
}

// Moves on to the next block that can hold the line collected so far with
// `count` more bytes and a terminator: a spare one kept from an earlier
// section when it is large enough, else a new one, linked in after the
// current block.
bool TextStore::move_line(std::size_t count, ErrorMessage& message) {
  const auto collected = static_cast<std::size_t>(cursor_ - line_);
  const std::size_t needed = collected + count + 1;
  if (needed < count) {  // overflow: no block can be that large
    error_out_of_memory(message);
    return false;
  }
  Block* next = block_ != nullptr ? block_->next.get() : first_.get();
  if (next == nullptr || next->capacity < needed) {
    std::size_t capacity = block_ != nullptr ? 2 * block_->capacity : kFirstBlock;
    if (capacity < 2 * needed) capacity = 2 * needed < needed ? needed : 2 * needed;
    auto block = make_owned<Block>();
    Owned<char[]> bytes = allocate_array<char>(capacity);
    if (block == nullptr || bytes == nullptr) {
      error_out_of_memory(message);
      return false;
    }
    block->bytes = std::move(bytes);
    block->capacity = capacity;
    std::unique_ptr<Block>& link = block_ != nullptr ? block_->next : first_;
    block->next = std::move(link);
    link = std::move(block);
    next = link.get();
  }
  if (collected > 0) std::memcpy(next->bytes.get(), line_, collected);
  block_ = next;
  line_ = block_->bytes.get();
  cursor_ = line_ + collected;
  room_ = block_->capacity - collected;
  return true;
}

}  // namespace kox
