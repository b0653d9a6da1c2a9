// The reformatter's entry: turns one paragraph's lines into finished
// output lines with prefixes, bodies and suffixes.
#pragma once

#include "support/error_message.h"

namespace kox {

// Returns a new line array (see support/line_array.h), or null after
// writing the message. The input lines must stay unchanged meanwhile.
char** format_paragraph(char* const* first, char* const* end, long first_prefix_len,
                        long first_suffix_len, long hang, long prefix, long suffix, long width,
                        bool cap, bool fit, bool guess, bool just, bool last, bool Report,
                        bool touch, ErrorMessage& message);

}  // namespace kox
