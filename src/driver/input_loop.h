// The filter itself: sorts input into protected lines, blank lines and
// sections, and writes each back reformatted.
#pragma once

#include "driver/settings.h"
#include "support/error_message.h"
#include "support/streams.h"

namespace kox {

// Runs to the end of input, or to the first error: false after writing
// the message. A write to `out` that has failed is such an error. The
// settings are those start-up leaves (touch settled).
bool process_input(const Settings& settings, InStream& in, OutStream& out, ErrorMessage& message);

}  // namespace kox
