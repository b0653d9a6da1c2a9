// Measures the prefix and suffix that every line of a run shares.
#pragma once

#include "support/char_set.h"

namespace kox {

// The run [first, end) holds at least two lines. Both results include
// the outer lengths and are never smaller than them.
void measure_affixes(char* const* first, char* const* end, const CharSet& body_chars, bool body,
                     long outer_prefix_len, long outer_suffix_len, long* prefix_len,
                     long* suffix_len);

}  // namespace kox
