// Measures the prefix and suffix that every line of a run shares.
#pragma once

#include "support/affix_lengths.h"
#include "support/char_set.h"
#include "support/text_line.h"

namespace kox {

// The run [first, end) holds at least two lines; `outer` is what the
// caller already knows every line to share. Both results include the
// outer lengths and are never smaller than them. The lengths are bytes;
// under `utf8` the affixes are compared and cut on whole characters (the
// outer lengths must end on character boundaries).
AffixLengths measure_affixes(const TextLine* first, const TextLine* end,
                             const CharTable& body_chars, bool body, AffixLengths outer,
                             bool utf8 = false);

}  // namespace kox
