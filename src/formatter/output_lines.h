// The reformatter's entry: turns one paragraph's lines into finished
// output lines with prefixes, bodies and suffixes.
#pragma once

#include "support/error_message.h"
#include "support/line_array.h"

namespace kox {

// Returns the output lines, or no array after writing the message. The
// input lines must stay unchanged meanwhile.
LineArray format_paragraph(char* const* first, char* const* end, long first_prefix_len,
                           long first_suffix_len, long hang, long prefix, long suffix, long width,
                           bool cap, bool fit, bool guess, bool just, bool last, bool Report,
                           bool touch, ErrorMessage& message);

}  // namespace kox
