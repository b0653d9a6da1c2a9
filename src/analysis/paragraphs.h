// Divides a section into bodiless lines and paragraphs, and marks the
// vacant lines that `expel` discards.
#pragma once

#include "analysis/line_info.h"
#include "support/char_set.h"

namespace kox {

// `info` is the record of the run's first line; the k-th line of the run
// has the k-th record from there.
void split_paragraphs(char* const* first, char* const* end, const CharSet& body_chars, long repeat,
                      bool body, bool div, long outer_prefix_len, long outer_suffix_len,
                      LineInfo* info);

void find_superfluous_lines(char* const* first, char* const* end, LineInfo* info);

}  // namespace kox
