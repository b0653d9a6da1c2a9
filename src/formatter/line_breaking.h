// Choosing where a paragraph's lines break. Both methods set `break_at` on
// the words that begin output lines; reading the lines off means starting
// at the first word and following `break_at` (the number of the next
// line's first word, or the word count after the last line) from line to
// line. They return false after writing the message. Widths are at most
// 65533, which the width option (at most 9999) always keeps to.
#pragma once

#include <cstddef>

#include "formatter/word_list.h"
#include "support/error_message.h"

namespace kox {

// The greatest length that the shortest line can reach over all breakings
// into lines of at most `width`; the final line counts only under `last`.
// -1 when some word is longer than `width`, `width` itself for no words.
long best_shortest_line(WordList& words, long width, bool last);

struct BreakOptions {
  // Narrow the working width first to the one that brings the shortest
  // line closest to it.
  bool fit = false;
  bool last = false;  // the final line counts like the others
};

// For the tests: the search that `fit` runs to decide whether a width
// reaches a shortest line of `least`, with a queue of kQueue intervals
// where the program's has 64 (1, 2 and 64 are built), so that small ones
// fill it often. It gives the least longest line over the breakings into
// lines of at most `width` whose counted lines (the final one only under
// `last`) are all `least` long or more, the final line counting for it;
// -1 when there is none. Each interval joined to the last because the
// queue was full adds one to `full_joins`. Needs one word or more.
template <std::size_t kQueue>
long least_longest_line_with_queue(WordList& words, long width, bool last, long least,
                                   std::size_t& full_joins);

// Breaks so that the shortest line is as long as possible and, among those
// breakings, the squared shortfalls from the width add up to the least.
bool break_lines(WordList& words, long body_width, const BreakOptions& options,
                 ErrorMessage& message);

// Breaks for justified output: first the fewest spaces that the widest gap
// must receive, then the least sum of squared added spaces. Every justified
// line needs two words or more, else "Cannot justify.".
bool break_justified(WordList& words, long body_width, bool last, ErrorMessage& message);

}  // namespace kox
