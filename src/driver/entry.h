// The program's entry: start-up, the run, and the final reports.
#pragma once

#include "support/streams.h"

namespace kox {

// Looks up an environment variable by exact name; null when absent.
struct Environment {
  const char* (*lookup)(const char* name, const void* context);
  const void* context;
};

// `argv` starts with the program name and ends with a null entry. The
// reformatted text goes to `out`; the reports go to `out`, or to `err`
// under the Err option. Returns the exit status.
int kox_main(const char* const* argv, const Environment& env, InStream& in, OutStream& out,
             OutStream& err);

}  // namespace kox
