// Reads one section: the lines up to the next blank line, protected line
// or end of input, cleaned of tabs, other white space and NUL bytes, with
// vacant lines supplied or cut between quotation levels under `quote`.
#pragma once

#include "analysis/line_info.h"
#include "support/char_set.h"
#include "support/error_message.h"
#include "support/line_array.h"
#include "support/memory.h"
#include "support/streams.h"

namespace kox {

// Returns the line array (none after an error). `infos` receives the
// LineInfo array, or null for a section without lines.
LineArray read_section(InStream& in, Owned<LineInfo[]>& infos, const CharSet& protective_chars,
                       const CharSet& quote_chars, long Tab, bool invis, bool quote,
                       ErrorMessage& message);

}  // namespace kox
