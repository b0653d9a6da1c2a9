/*
 * Each run arms the n-th allocation, disarms it before comparing the live count, and the sweep
 * stops after the first run that never reached it.
 */
#include "testing/alloc_sweep.h"

#include <gtest/gtest.h>

namespace kox::testing {

long run_with_each_allocation_failing(const std::function<void()>& attempt) {
  for (long n = 1;; ++n) {
    long before = live_allocations();
    fail_allocation_at(n);
    attempt();
    bool failed = allocation_failure_hit();
    fail_allocation_at(0);
    EXPECT_EQ(live_allocations(), before) << "leak when allocation " << n << " failed";
    if (!failed || ::testing::Test::HasFatalFailure()) return n - 1;
  }
}

}  // namespace kox::testing
