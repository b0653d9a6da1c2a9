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
  bool utf8 = false;        // lengths in characters, columns in display width
  bool structure = false;   // measure as MeasureOptions says
  bool keep_words = false;  // likewise
};

// `info` is the record of the paragraph's first line. When it starts a list
// item (item_prefix_len not 0) and no prefix is given, the prefix reaches
// to the item's text and the paragraph is an item (see ParagraphAffixes).
ParagraphAffixes choose_affixes(const TextLine* first, const TextLine* end, const LineInfo& info,
                                const AffixOptions& options);

}  // namespace kox
