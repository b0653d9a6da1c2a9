// Reads one section: the lines up to the next blank line, protected line
// or end of input, cleaned of tabs, other white space and NUL bytes, with
// vacant lines supplied or cut between quotation levels under `quote`.
#pragma once

#include "analysis/line_info.h"
#include "support/char_set.h"
#include "support/error_message.h"
#include "support/item_array.h"
#include "support/streams.h"
#include "support/text_line.h"
#include "support/text_store.h"

namespace kox {

// A section's lines and one record for each, at the same position. One
// Section serves a whole run: reading the next section clears it but
// keeps its storage.
struct Section {
  TextStore text;  // the bytes of the lines
  ItemArray<TextLine> lines;
  ItemArray<LineInfo> infos;
  // Kept under `structure` alone, parallel to the lines: each line as it
  // was read (tabs, white space and NUL bytes as they were, without its
  // line end), which is the cleaned line itself when cleaning left it as
  // it was, and whether it ended in CR LF. A line that the quote step
  // inserts or cuts is its own raw line.
  TextStore raw_text;
  ItemArray<TextLine> raw;
  ItemArray<bool> crlf;
  // Under `structure`: the blank line that ended the section, whose
  // newline is left unread, ended in CR LF.
  bool blank_crlf = false;
  // Under `structure`: the white space of that blank line as it was read
  // (empty for an empty line), which a fence or raw HTML block keeps.
  ItemArray<char> blank_raw;
};

struct ReadOptions {
  CharTable protective_chars;  // a line starting with one ends the section
  CharTable quote_chars;
  long Tab = 1;        // tab stops every Tab columns
  bool invis = false;  // mark the lines that the quote step inserts
  bool quote = false;  // supply or cut vacant lines between quotation levels
  // Keep the raw lines, and take a CR right before a newline as part of the
  // line end rather than as a space.
  bool structure = false;
  bool utf8 = false;  // characters and columns are those of UTF-8 text
};

// Whether the line that starts at in.pos (which must hold a byte) is
// protected: its first character belongs to `protective_chars`. In the
// UTF-8 mode the character may need a few bytes of look-ahead, which can
// drop the bytes before in.pos from the buffer.
bool protected_beyond_ascii(InStream& in, const CharTable& protective_chars);
inline bool starts_protected_line(InStream& in, const CharTable& protective_chars, bool utf8) {
  const unsigned char first = *in.pos;
  if (!utf8 || first < 0x80) return protective_chars.contains(first);
  return protected_beyond_ascii(in, protective_chars);
}

// Replaces the contents of `section` with the next section; false after
// an error.
bool read_section(InStream& in, const ReadOptions& options, Section& section,
                  ErrorMessage& message);

}  // namespace kox
