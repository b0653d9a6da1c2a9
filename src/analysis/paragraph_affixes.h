// Chooses the prefix and suffix lengths a paragraph is reformatted with.
#pragma once

#include "analysis/line_info.h"
#include "support/char_set.h"

namespace kox {

// A negative *prefix or *suffix is replaced by the chosen length; a value
// of 0 or more is kept.
void choose_affixes(char* const* first, char* const* end, const LineInfo* info,
                    const CharSet& body_chars, const CharSet& quote_chars, long hang, bool body,
                    bool quote, long* first_prefix_len, long* first_suffix_len, long* prefix,
                    long* suffix);

}  // namespace kox
