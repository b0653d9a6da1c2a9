// Chooses the prefix and suffix lengths a paragraph is reformatted with.
#pragma once

#include "analysis/line_info.h"
#include "support/affix_lengths.h"
#include "support/char_set.h"
#include "support/text_line.h"

namespace kox {

struct AffixOptions {
  CharTable body_chars;
  CharTable quote_chars;
  long hang = 0;       // lines left out at the start when the paragraph is measured
  bool body = false;   // body characters may stand inside affixes
  bool quote = false;  // a lone line takes the quote characters after its prefix
  // The prefix and suffix options: kept when 0 or more, chosen per
  // paragraph when negative (not given).
  long prefix = -1;
  long suffix = -1;
  bool utf8 = false;  // lengths in characters, columns in display width
};

// `info` is the record of the paragraph's first line.
ParagraphAffixes choose_affixes(const TextLine* first, const TextLine* end, const LineInfo& info,
                                const AffixOptions& options);

}  // namespace kox
