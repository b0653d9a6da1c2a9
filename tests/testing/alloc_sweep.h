// The fail-each-allocation sweep: an attempt run with its first, second,
// third... allocation failing, checked for leaks after every run.
#pragma once

#include <functional>

#include "testing/alloc_hook.h"

namespace kox::testing {

// Runs `attempt` again and again, making its first, second, third...
// allocation fail, until a run gets through without reaching the failing
// one. After every run checks that nothing stayed allocated; `attempt`
// must release whatever it was given. Returns the number of failing runs.
long run_with_each_allocation_failing(const std::function<void()>& attempt);

}  // namespace kox::testing
