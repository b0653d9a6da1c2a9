// Tells which lines of a section are not prose, for keeping the structure
// people write: lines that pass through as they stand (code, tables,
// headings, trailers, lines without text) and lines that begin a
// paragraph of their own (list items, doc tags, lines after a hard break).
#pragma once

#include "analysis/line_info.h"
#include "support/char_set.h"
#include "support/text_line.h"

namespace kox {

struct StructureOptions {
  CharTable body_chars;   // text, besides letters and digits, for "lines without text"
  CharTable quote_chars;  // to tell a doctest `>>>` from mail quote marks
  bool utf8 = false;      // letters and digits beyond ASCII count as text
};

// What the classification carries from one section to the next. Columns
// of indentation are counted from the end of a line's leader.
struct StructureState {
  char fence_char = 0;         // '`' or '~' while a fenced block is open
  long fence_length = 0;       // the length of its opening fence
  bool code_may_start = true;  // indented code may begin at the next line
  bool literal = false;        // after [::]: code is indented any amount deeper, not 4
  long prose_indent = -1;      // the indentation of the last prose line; -1 before any
  long item_column = -1;       // the byte column of the last list item's marker; -1 outside lists
  bool in_comment = false;     // within a C comment that a [/*] line opened
  bool star_may_lead = true;   // no prose line came before in the section, so that a star
                               // may lead a comment's line outside a known comment
  bool star_text = true;       // every line so far began with a star or a slash: the text
                               // may be a piece of a C comment without its opener
  bool text_start = true;      // no section was read yet: a mail's header block may stand here
  bool html_comment = false;   // within an HTML comment that a [<!--] line opened, or a
                               // raw block ([<pre>]) that runs past blank lines to its closer
  const char* html_closer = "-->";  // what ends it
};

// A blank line between sections.
void structure_blank_line(StructureState& state);

// Marks the lines [first, end) of a section that split_paragraphs has
// measured: LINE_VERBATIM, LINE_STARTS_PARAGRAPH (never on a bodiless or
// verbatim line), LINE_HARD_BREAK and item_prefix_len. On a list item,
// prefix_len becomes the leader before the marker; on a line whose
// comment star lies after its measured prefix, the leader with the star.
// `info` is the record of the first line.
void mark_structure(const TextLine* first, const TextLine* end, LineInfo* info,
                    const StructureOptions& options, StructureState& state);

// mark_structure() asking every rule of every line, without the shortcuts
// that settle plain prose at once: the tests hold the two to each other.
void mark_structure_plain(const TextLine* first, const TextLine* end, LineInfo* info,
                          const StructureOptions& options, StructureState& state);

}  // namespace kox
