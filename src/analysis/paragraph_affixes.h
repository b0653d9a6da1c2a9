// Chooses the prefix and suffix lengths a paragraph is reformatted with.
#pragma once

#include "analysis/line_info.h"
#include "support/affix_lengths.h"
#include "support/char_set.h"

namespace kox {

// `info` is the record of the paragraph's first line. A given prefix or
// suffix of 0 or more is kept; a negative one (not given) is chosen.
ParagraphAffixes choose_affixes(char* const* first, char* const* end, const LineInfo& info,
                                const CharSet& body_chars, const CharSet& quote_chars, long hang,
                                bool body, bool quote, AffixLengths given);

}  // namespace kox
