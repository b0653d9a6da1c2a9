// The program's entry: start-up, the run, and the final reports.
#pragma once

#include "driver/settings.h"
#include "support/error_message.h"
#include "support/streams.h"

namespace kox {

// Looks up an environment variable by exact name; null when absent.
struct Environment {
  const char* (*lookup)(const char* name, const void* context);
  const void* context;
};

// Everything start-up builds.
struct StartupState {
  Settings settings;
  bool help = false;     // the help text is asked for
  bool version = false;  // the version line is asked for
  // Start-up stops at a word that asks for either, and nothing runs.
  bool asks_to_stop() const { return help || version; }
};

// Builds the settings from the defaults, the environment and the
// arguments, stopping at the first failing word or at help or version;
// unless it stopped, refuses a Tab of 0 and settles touch. False after an
// error, which the message holds (help may be asked for as well).
bool start_up(const char* const* argv, const Environment& env, StartupState& state,
              ErrorMessage& message);

// `argv` starts with the program name and ends with a null entry. The
// reformatted text goes to `out`; the reports go to `out`, or to `err`
// under the Err option. Returns the exit status.
int kox_main(const char* const* argv, const Environment& env, InStream& in, OutStream& out,
             OutStream& err);

}  // namespace kox
