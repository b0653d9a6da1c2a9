// Reads one section: the lines up to the next blank line, protected line
// or end of input, cleaned of tabs, other white space and NUL bytes, with
// vacant lines supplied or cut between quotation levels under `quote`.
#pragma once

#include <optional>

#include "analysis/line_info.h"
#include "support/char_set.h"
#include "support/error_message.h"
#include "support/line_array.h"
#include "support/memory.h"
#include "support/streams.h"

namespace kox {

// A section's lines and one record for each, at the same position.
struct Section {
  LineArray lines;
  Owned<LineInfo[]> infos;  // null for a section without lines
};

struct ReadOptions {
  CharTable protective_chars;  // a line starting with one ends the section
  CharTable quote_chars;
  long Tab = 1;        // tab stops every Tab columns
  bool invis = false;  // mark the lines that the quote step inserts
  bool quote = false;  // supply or cut vacant lines between quotation levels
};

// The section read, or nothing after an error.
std::optional<Section> read_section(InStream& in, const ReadOptions& options,
                                    ErrorMessage& message);

}  // namespace kox
