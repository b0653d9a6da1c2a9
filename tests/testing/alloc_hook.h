// Test-only control over the global operator new: make the N-th
// allocation from now fail, and count the blocks still live, so that
// out-of-memory paths and leaks can be checked in-process.
#pragma once

#include <functional>

namespace kox::testing {

// The n-th allocation from now fails (n >= 1); 0 disarms.
void fail_allocation_at(long n);
// True once the armed failure has happened.
bool allocation_failure_hit();
// Ends the part of an attempt that runs the code under test: tells whether
// the armed failure was hit and, when it was not, disarms it so that the
// checks that follow may allocate.
bool failure_was_hit();
// Blocks allocated and not yet released, over the whole process.
long live_allocations();

// Runs `attempt` again and again, making its first, second, third...
// allocation fail, until a run gets through without reaching the failing
// one. After every run checks that nothing stayed allocated; `attempt`
// must release whatever it was given. Returns the number of failing runs.
long run_with_each_allocation_failing(const std::function<void()>& attempt);

}  // namespace kox::testing
