// Compares two byte streams that arrive in pieces, each in order: the
// text a run reads and the text it would write. The side that is ahead
// keeps its unmatched bytes until the other catches up; the first
// difference ends the comparison and frees them. So the bytes held are
// the ones read and not yet written (about one section), never the
// whole text.
//
// Example: input "ab\ncd\n", output "ab\ncx\n". The bytes match up to
// 'd' against 'x', after one matched newline, so line 2 changes. Input
// "ab" and output "ab\n": the output goes on where the input ends, at
// line 1, the line without its newline.
#pragma once

#include <cstddef>

#include "support/memory.h"

namespace kox {

class ByteComparison {
 public:
  void take_input(const unsigned char* bytes, std::size_t size) { take(kInput, bytes, size); }
  void take_output(const unsigned char* bytes, std::size_t size) { take(kOutput, bytes, size); }
  // No more input will come: output beyond it differs at once.
  void end_input();
  // No more of either: whatever one side holds beyond the other differs.
  void finish();

  // The line, counted from 1 in the input, where the texts first differ,
  // or 0 while they do not.
  long changed_line() const { return changed_line_; }
  // Unmatched bytes could not be kept: the result is unknown.
  bool out_of_memory() const { return out_of_memory_; }

 private:
  enum Side { kInput, kOutput };

  void take(Side side, const unsigned char* bytes, std::size_t size);
  // Marks the difference at the next unmatched byte and lets go of the
  // held bytes.
  void differ();
  bool keep(const unsigned char* bytes, std::size_t size);

  bool decided() const { return changed_line_ != 0 || out_of_memory_; }

  long matched_lines_ = 0;  // newlines matched so far
  long changed_line_ = 0;
  bool out_of_memory_ = false;
  bool input_ended_ = false;
  // The unmatched bytes of the side that is ahead: [begin, end) of the
  // block.
  Side ahead_ = kInput;
  Owned<unsigned char[]> held_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace kox
