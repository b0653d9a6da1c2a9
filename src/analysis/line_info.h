// One record per line of a section, parallel to its line array, 16
// bytes. The lengths are 32 bits wide: the reader takes no line longer
// than kLongestLine.
#pragma once

#include <cstdint>

namespace kox {

// The longest line a section holds; a longer one is more than memory
// allows.
inline constexpr long kLongestLine = 0x7FFFFFFF;

struct LineInfo {
  std::int32_t prefix_len;
  std::int32_t suffix_len;
  // On the first line of a list item: the bytes from the line start to
  // the item's text, after its marker and the spaces that follow; else 0.
  std::int32_t item_prefix_len;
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
