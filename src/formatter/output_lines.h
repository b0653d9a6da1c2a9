// The reformatter's entry: turns one paragraph's lines into finished
// output lines with prefixes, bodies and suffixes.
#pragma once

#include "support/affix_lengths.h"
#include "support/error_message.h"
#include "support/line_array.h"

namespace kox {

struct FormatOptions {
  long hang = 0;        // the least number of output lines
  long width = 0;       // maximum output line length, above prefix + suffix
  bool cap = false;     // count every word as capitalized
  bool fit = false;     // narrow the paragraph for the best fit
  bool guess = false;   // keep wide sentence breaks
  bool just = false;    // justify
  bool last = false;    // treat the last line like the others
  bool Report = false;  // fail on a word longer than the body instead of cutting it
  bool touch = false;   // move the suffixes left to the longest line
};

// Returns the output lines of the paragraph [first, end), or no array
// after writing the message. The input lines must stay unchanged meanwhile.
LineArray format_paragraph(char* const* first, char* const* end, const ParagraphAffixes& affixes,
                           const FormatOptions& options, ErrorMessage& message);

}  // namespace kox
