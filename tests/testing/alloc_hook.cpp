/*
 * Replaces every form of the global operator new and delete with versions that share one
 * allocate/release pair, which counts live blocks and can make a chosen allocation return null.
 * fail_allocation_at arms a countdown that each allocation decrements; the allocation that finds
 * it at 1 fails and sets the hit flag that the query functions read.
 */
#include "testing/alloc_hook.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> countdown{0};  // 0: disarmed
std::atomic<bool> hit{false};
std::atomic<long> live{0};

void* allocate(std::size_t size) {
  long left = countdown.load(std::memory_order_relaxed);
  if (left > 0) {
    countdown.store(left - 1, std::memory_order_relaxed);
    // Only the call that sees 1 fails; the countdown is then 0, so later allocations succeed
    // again.
    if (left == 1) {
      hit.store(true, std::memory_order_relaxed);
      return nullptr;
    }
  }
  // A zero-size request still gets its own block; only blocks actually obtained count as live.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) live.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  live.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  void* block = allocate(size);
  // The throwing forms turn the armed failure into std::bad_alloc, while the nothrow forms below
  // return the null.
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void operator delete(void* block) noexcept {
  release(block);
}
void operator delete[](void* block) noexcept {
  release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  release(block);
}

namespace kox::testing {

void fail_allocation_at(long n) {
  hit.store(false, std::memory_order_relaxed);
  countdown.store(n, std::memory_order_relaxed);
}

bool allocation_failure_hit() {
  return hit.load(std::memory_order_relaxed);
}

bool failure_was_hit() {
  if (allocation_failure_hit()) return true;
  fail_allocation_at(0);
  return false;
}

long live_allocations() {
  return live.load(std::memory_order_relaxed);
}

}  // namespace kox::testing
