// The filter itself: sorts input into protected lines, blank lines and
// sections, and writes each back reformatted.
#pragma once

#include <memory>

#include "driver/settings.h"
#include "support/error_message.h"
#include "support/streams.h"

namespace kox {

// Runs to the end of input, or to the first error: false after writing
// the message. A write to `out` that has failed is such an error. The
// settings are those start-up leaves (touch settled).
bool process_input(const Settings& settings, InStream& in, OutStream& out, ErrorMessage& message);

// The stages of process_input built once (their character tables, their
// storage), for a caller that runs many texts under the same settings:
// the source switch runs one for each comment. The settings must outlive
// the run and stay as they were when it was made, but for the width.
struct TextRun;
struct TextRunDeleter {
  void operator()(TextRun* run) const noexcept;
};
using TextRunPtr = std::unique_ptr<TextRun, TextRunDeleter>;

// Null after the message (out of memory).
TextRunPtr make_text_run(const Settings& settings, ErrorMessage& message);

// As process_input, under the run's settings but with the given width.
bool process_text(TextRun& run, long width, InStream& in, OutStream& out, ErrorMessage& message);

}  // namespace kox
