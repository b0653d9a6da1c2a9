// Test-only control over the global operator new: make the N-th
// allocation from now fail, and count the blocks still live, so that
// out-of-memory paths and leaks can be checked in-process. Free of
// GoogleTest, so that the fuzz targets can use it too.
#pragma once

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

}  // namespace kox::testing
