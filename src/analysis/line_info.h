// One record per line of a section, parallel to its line array. The
// lengths are wide enough for any line that fits in memory.
#pragma once

namespace kox {

struct LineInfo {
  long prefix_len;
  long suffix_len;
  // On the first line of a list item: the bytes from the line start to
  // the item's text, after its marker and the spaces that follow; else 0.
  long item_prefix_len;
  unsigned char flags;        // the LINE_ bits below
  unsigned char repeat_char;  // on bodiless lines: the repeated byte, or a space
};

inline constexpr unsigned char LINE_BODILESS = 1;
inline constexpr unsigned char LINE_INVISIBLE = 2;
inline constexpr unsigned char LINE_STARTS_PARAGRAPH = 4;
inline constexpr unsigned char LINE_SUPERFLUOUS = 8;
// (16 is used inside paragraphs.cpp while it runs.)
// Written byte for byte, as it was read.
inline constexpr unsigned char LINE_VERBATIM = 32;
// The line ends in two spaces or more: its paragraph ends here and keeps them.
inline constexpr unsigned char LINE_HARD_BREAK = 64;

}  // namespace kox
