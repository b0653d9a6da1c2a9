// Finds the comments of a whole source file that are to be re-flowed, and
// how each is shown to the formatter: what is set aside at the start and
// end of its lines and put back afterwards. Everything else is code.
#pragma once

#include <cstddef>

#include "analysis/source_language.h"
#include "support/error_message.h"
#include "support/item_array.h"

namespace kox {

struct SourceLine {
  std::size_t begin;  // offset of its first byte
  std::size_t end;    // offset of its line end (the CR of a CR LF), or of the text's end
  std::size_t next;   // offset of the next line: after the newline
};

// A run of lines [first_line, end_line) re-flowed together. Each line's
// text is what follows its leader (the first line's: what follows `head`
// bytes when head is not 0) and comes before its closer and border, white
// space at its end left out; a line shorter than the leader is empty.
//
// Example: in the GNU style block
//     /* Frees the record.
//        It must not be used again.  */
// the piece is both lines, head is 3 ("/* "), the leader the 3 spaces of
// the second line, and the closer "  */".
struct CommentPiece {
  std::size_t first_line;
  std::size_t end_line;
  std::size_t head;         // bytes of the first line before its text; 0: the leader
  std::size_t leader_line;  // the leader is this line's first `leader` bytes,
  std::size_t leader;
  long leader_pad;        // then this many spaces
  std::size_t closer;     // bytes set aside at the end of the last line: "  */"
  std::size_t border;     // a box's right border: bytes set aside at every line's end
  long box_columns;       // a box: the columns of a line before its border; 0: none
  std::size_t border_at;  // where the first line's border starts (offset in the text)
};

struct SourceScan {
  ItemArray<SourceLine> lines;
  ItemArray<CommentPiece> pieces;  // in order, never overlapping
};

// Splits `text` into lines and finds the pieces to re-flow; false after
// the message (out of memory). `language` is neither kOff nor kDetect.
//
// Comment lines hold nothing but the comment; the scan follows strings
// and character literals, C++ raw strings, Python's prefixed and triple
// quoted strings, shell quotes and here-documents, so that a "/*" or "#"
// inside them is no comment. Left as they are: comments after code, one-
// line block comments, paragraphs (runs of comment lines between blank
// ones) that read as code, lines without a letter or digit (rules, box
// tops), a Python docstring's summary line, a block comment whose lines
// mix leaders, license headers (a comment before the first code line that
// names a copyright or a license), and everything from a comment that
// holds "kox: off" to one that holds "kox: on".
bool scan_source(const char* text, std::size_t size, SourceLanguage language, SourceScan& scan,
                 ErrorMessage& message);

// Whether the text of a comment line reads as code rather than prose: it
// ends in ; { } or \, it is a call, an assignment, a directive, an import
// or a Python compound statement's first line, a shell prompt, an
// editor's mode line, or reStructuredText markup (".. " and a target or
// directive). Example: "free(r);" and "x = 1" do, "Frees r." does
// not.
bool reads_as_code(const char* begin, const char* end);

// The column at which [begin, end) ends when it starts at `column`, as an
// editor shows a source file: tabs to stops of 8, a character (read as
// UTF-8, a stray byte alone) as wide as it is shown, East Asian wide ones
// two columns. E.g. "\tab" from 0 ends at 10, "日本" at 4.
long source_columns(const char* begin, const char* end, long column = 0);

}  // namespace kox
