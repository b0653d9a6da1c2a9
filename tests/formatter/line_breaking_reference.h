// Straightforward versions of the line breaking searches, written from
// their definitions with plain dynamic programs and no pruning, for the
// tests to hold the fast searches to.
#pragma once

#include <cstddef>
#include <vector>

#include "formatter/line_breaking.h"
#include "formatter/word_list.h"

namespace kox::testing {

// The greatest length that the shortest counted line reaches over the
// breakings into lines of at most `width` (the final line counts only
// under `last`); -1 when some word fits no line, `width` for no words.
long plain_best_shortest_line(const WordList& words, long width, bool last);

// The least longest line over the breakings into lines of at most
// `width` whose counted lines (the final one only under `last`) are all
// `least` long or more, the final line counting for it; -1 when there is
// none.
long plain_least_longest_line(const WordList& words, long width, bool last, long least);

// The first word of each line after the first (the word count ending the
// last line), as break_lines() chooses them: the working width is
// `body_width`, or under `options.fit` the width from `body_width` down to the
// longest word whose difference from its best shortest line is least (the
// widest of equal ones); then, of the breakings at that width that reach
// its best shortest line, the one with the least sum of squared shortfalls
// of its counted lines, the longer first line winning ties from the back.
// Empty when there is no breaking.
std::vector<std::size_t> plain_breaks(const WordList& words, long body_width,
                                      const BreakOptions& options);

// The first word of each line after the first, as break_justified()
// chooses them: of the breakings into lines of at most `body_width`, those
// whose widest need (the spaces the widest gap of a counted line receives;
// a counted line of one word needs the width) is least, and of those the
// one with the least sum of squared added spaces, the longer first line
// winning ties from the back. Empty when that least need is the width.
std::vector<std::size_t> plain_justified_breaks(const WordList& words, long body_width, bool last);

}  // namespace kox::testing
