// Raw allocation that reports failure as a null pointer instead of
// throwing. Every heap block of the program goes through the global
// operator new, so one replacement of it (in the test build) can make any
// chosen allocation fail.
#pragma once

#include <cstddef>
#include <limits>
#include <new>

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

}  // namespace kox
