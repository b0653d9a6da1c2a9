// A growable, contiguous array of trivially copyable items that keeps its
// storage when it is cleared, so that a run reusing it for every section
// or paragraph stops allocating once it has grown large enough. Growing
// moves the items: hold positions, not pointers, across an append.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "support/error_message.h"
#include "support/memory.h"

namespace kox {

template <class T>
class ItemArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  ItemArray() = default;
  ItemArray(const ItemArray&) = delete;
  ItemArray& operator=(const ItemArray&) = delete;

  T* begin() { return items_.get(); }
  T* end() { return items_.get() + size_; }
  const T* begin() const { return items_.get(); }
  const T* end() const { return items_.get() + size_; }
  T& operator[](std::size_t i) { return items_[i]; }
  const T& operator[](std::size_t i) const { return items_[i]; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  void clear() { size_ = 0; }
  // Empties the array and lets its storage go.
  void release() {
    items_.reset();
    size_ = 0;
    capacity_ = 0;
  }
  // Drops the items from `count` on.
  void truncate(std::size_t count) {
    if (count < size_) size_ = count;
  }

  // Room for `count` items in all. Grows to at least twice the old
  // capacity, so that reserving a little more each time costs amortised
  // constant time per item. False (message written, items unchanged) when
  // the storage cannot be had.
  bool reserve(std::size_t count, ErrorMessage& message) {
    if (count <= capacity_) return true;
    std::size_t capacity = capacity_ * 2 > count ? capacity_ * 2 : count;
    if (size_ == 0) {
      // Nothing to keep: let the old storage go first, so that the two
      // are never held at once.
      items_.reset();
      capacity_ = 0;
    }
    Owned<T[]> items = allocate_array<T>(capacity);
    if (items == nullptr) {
      error_out_of_memory(message);
      return false;
    }
    if (size_ > 0) std::memcpy(items.get(), items_.get(), size_ * sizeof(T));
    items_ = std::move(items);
    capacity_ = capacity;
    return true;
  }

  // Makes the array `count` items long; items beyond the old size are
  // left for the caller to write.
  bool resize(std::size_t count, ErrorMessage& message) {
    if (!reserve(count, message)) return false;
    size_ = count;
    return true;
  }

  bool push_back(const T& item, ErrorMessage& message) {
    if (size_ == capacity_ && !reserve(size_ < 8 ? 16 : size_ + 1, message)) return false;
    items_[size_++] = item;
    return true;
  }

 private:
  Owned<T[]> items_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace kox
