// The reformatter's entry: turns one paragraph's lines into finished
// output lines with prefixes, bodies and suffixes, and writes them.
#pragma once

#include "formatter/word_list.h"
#include "support/affix_lengths.h"
#include "support/error_message.h"
#include "support/streams.h"
#include "support/text_line.h"

namespace kox {

struct FormatOptions {
  long hang = 0;            // the least number of output lines
  long width = 0;           // maximum output line length, above prefix + suffix
  bool cap = false;         // count every word as capitalized
  bool fit = false;         // narrow the paragraph for the best fit
  bool guess = false;       // keep wide sentence breaks
  bool just = false;        // justify
  bool last = false;        // treat the last line like the others
  bool Report = false;      // fail on a word longer than the body instead of cutting it
  bool touch = false;       // move the suffixes left to the longest line
  bool utf8 = false;        // affixes in characters, lengths in display columns
  bool keep_words = false;  // a word longer than the body stands whole on a line of its own
  bool structure = false;   // no line begins with a word that would start a new block
};

// How a paragraph's output lines end: each as the input line it takes its
// prefix from, with CR LF where that line had it, and the last one with
// `tail` just before its line end (the spaces of a hard line break).
struct LineEnds {
  const bool* crlf = nullptr;  // one per input line; null: every line ends in a newline
  const char* tail = nullptr;
  long tail_length = 0;
};

// Writes the output lines of the paragraph `lines`, each followed by
// a newline, to `out`; `words` is working storage that the caller keeps
// from one paragraph to the next. Everything that can fail (a short line,
// a word too long, no breaking, memory) fails before the first byte is
// written, so a failed paragraph writes nothing. The input lines must
// stay unchanged meanwhile.
bool format_paragraph(LineSpan lines, const ParagraphAffixes& affixes, const FormatOptions& options,
                      const LineEnds& ends, WordList& words, OutStream& out, ErrorMessage& message);
inline bool format_paragraph(LineSpan lines, const ParagraphAffixes& affixes,
                             const FormatOptions& options, WordList& words, OutStream& out,
                             ErrorMessage& message) {
  return format_paragraph(lines, affixes, options, LineEnds{}, words, out, message);
}

}  // namespace kox
