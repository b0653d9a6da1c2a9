// Raw allocation that reports failure as a null pointer instead of
// throwing, and the owning handles that release what it gives. Every heap
// block of the program goes through the global operator new, so one
// replacement of it (in the test build) can make any chosen allocation
// fail.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "support/error_message.h"

namespace kox {

inline void* allocate_bytes(std::size_t size) noexcept {
  return ::operator new(size == 0 ? 1 : size, std::nothrow);
}

inline void release_bytes(void* block) noexcept {
  ::operator delete(block);
}

// Storage for `count` items of a trivially copyable type, released with
// release_bytes. Null on failure, including a size that overflows.
template <class T>
T* allocate_items(std::size_t count) noexcept {
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) return nullptr;
  return static_cast<T*>(allocate_bytes(count * sizeof(T)));
}

struct ReleaseBytes {
  void operator()(void* block) const noexcept { release_bytes(block); }
};

// An array of trivially copyable items from allocate_items, released when
// the handle goes: Owned<char[]> for a string, Owned<LineInfo[]> for records.
template <class T>
using Owned = std::unique_ptr<T, ReleaseBytes>;

// Null on failure, as allocate_items.
template <class T>
Owned<T[]> allocate_array(std::size_t count) noexcept {
  return Owned<T[]>(allocate_items<T>(count));
}

// One record made with new (std::nothrow); null on failure.
template <class T, class... Args>
std::unique_ptr<T> make_owned(Args&&... args) noexcept {
  return std::unique_ptr<T>(new (std::nothrow) T{std::forward<Args>(args)...});
}

// A new record holding `value`; null after writing the message.
template <class T>
std::unique_ptr<T> new_record(T value, ErrorMessage& message) {
  std::unique_ptr<T> record = make_owned<T>(std::move(value));
  if (record == nullptr) error_out_of_memory(message);
  return record;
}

}  // namespace kox
