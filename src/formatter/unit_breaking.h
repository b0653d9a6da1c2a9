// Breaking a paragraph some of whose line breaks are forced or forbidden:
// under k a word longer than the body is kept whole on a line of its own,
// and under m a glued word never begins a line. The breaking searches know
// neither: they break runs of units, a unit being a free word with the
// glued words after it, and the breaks are mapped back onto the words.
#pragma once

#include "formatter/word_list.h"
#include "support/error_message.h"

namespace kox {

// How each run of ordinary units is broken, as a paragraph would be.
struct UnitBreaking {
  long body_width = 0;
  bool keep_words = false;  // a unit wider than the body is a line by itself
  bool just = false;
  bool fit = false;
  bool last = false;
};

// Whether the words need breaking by units: some word is glued (`glued`,
// as glue_block_starts() tells), or under `keep_words` some word is longer
// than the body.
bool needs_units(const WordList& words, bool glued, const UnitBreaking& how);

// Sets break_at on the first word of every line. The first word of a unit
// wider than the body (under `keep_words`) gets WORD_KEPT_WHOLE: its line
// holds that unit alone. The runs of other units between such lines are
// broken on their own, each run's last line being a final line. Returns
// false after writing the message.
bool break_in_units(WordList& words, const UnitBreaking& how, ErrorMessage& message);

}  // namespace kox
