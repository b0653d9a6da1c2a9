// Measures the prefix and suffix that every line of a run shares.
#pragma once

#include "support/affix_lengths.h"
#include "support/char_set.h"
#include "support/text_line.h"

namespace kox {

struct MeasureOptions {
  const CharTable& body_chars;
  bool body = false;  // body characters may stand inside affixes
  bool utf8 = false;  // compare and cut whole UTF-8 characters
  // Doc tags belong to the body, and an ending that is not a border is no
  // suffix.
  bool structure = false;
  // Words are kept whole: in the byte mode an affix never takes part of a
  // UTF-8 character.
  bool keep_words = false;
};

// The run [first, end) holds at least two lines; `outer` is what the
// caller already knows every line to share. Both results include the
// outer lengths and are never smaller than them. The lengths are bytes;
// under `utf8` they end on character boundaries (the outer lengths must
// too).
AffixLengths measure_affixes(const TextLine* first, const TextLine* end, AffixLengths outer,
                             const MeasureOptions& options);

}  // namespace kox
