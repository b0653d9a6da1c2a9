// One record per line of a section, parallel to its line array. The
// lengths are wide enough for any line that fits in memory.
#pragma once

namespace kox {

struct LineInfo {
  long prefix_len;
  long suffix_len;
  unsigned char flags;        // the LINE_ bits below
  unsigned char repeat_char;  // on bodiless lines: the repeated byte, or a space
};

inline constexpr unsigned char LINE_BODILESS = 1;
inline constexpr unsigned char LINE_INVISIBLE = 2;
inline constexpr unsigned char LINE_STARTS_PARAGRAPH = 4;
inline constexpr unsigned char LINE_SUPERFLUOUS = 8;

}  // namespace kox
