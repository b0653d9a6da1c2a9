// Measures the prefix and suffix that every line of a run shares.
#pragma once

#include "support/affix_lengths.h"
#include "support/char_set.h"

namespace kox {

// The run [first, end) holds at least two lines; `outer` is what the
// caller already knows every line to share. Both results include the
// outer lengths and are never smaller than them.
AffixLengths measure_affixes(char* const* first, char* const* end, const CharTable& body_chars,
                             bool body, AffixLengths outer);

}  // namespace kox
