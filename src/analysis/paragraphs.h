// Divides a section into bodiless lines and paragraphs, and marks the
// vacant lines that `expel` discards.
#pragma once

#include "analysis/line_info.h"
#include "support/char_set.h"
#include "support/text_line.h"

namespace kox {

struct SplitOptions {
  CharTable body_chars;
  long repeat = 0;    // not 0: a run of that many copies of one byte is bodiless
  bool body = false;  // body characters may stand inside affixes
  bool div = false;   // indentation delimits paragraphs
  bool utf8 = false;  // count and compare whole UTF-8 characters
  // Code fences and string quotes are never rules; affixes are measured
  // under the same flag (see MeasureOptions).
  bool structure = false;
  bool keep_words = false;  // affixes measured as MeasureOptions says
};

// Splits the section [first, end). `info` is the record of its first
// line; the k-th line has the k-th record from there.
void split_paragraphs(const TextLine* first, const TextLine* end, const SplitOptions& options,
                      LineInfo* info);

struct ExpelOptions {
  bool utf8 = false;  // count the marks of a vacant line in characters
};

// Marks the vacant lines of the section [first, end) that `expel`
// discards; `info` is the record of its first line.
void find_superfluous_lines(const TextLine* first, const TextLine* end, LineInfo* info,
                            const ExpelOptions& options = {});

}  // namespace kox
