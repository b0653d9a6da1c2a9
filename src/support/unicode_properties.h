// Display width and letter/digit class of a code point, read from the
// generated tables in support/unicode_tables.*.
#pragma once

#include "support/unicode_tables.h"

namespace kox {

// The class a character set tests a character by: Lu and Lt are upper
// case; Ll, Lm and Lo are lower case (a letter without case counts as
// lower case); Nd is a digit.
enum class CharClass : unsigned char { none = 0, upper = 1, lower = 2, digit = 3 };

inline constexpr char32_t kCodePointLimit = 0x110000;

// The property byte of `code_point`: width in the low two bits, class
// above them. A value beyond Unicode has width 1 and no class, like an
// invalid byte.
//
// Worked example, U+00E9 (é) with the Unicode 15.0 tables (L = 4, M = 5):
//   top index     0xE9 >> 9 = 0                    kUnicodeTop[0] = 0
//   middle index  0 << 5 | (0xE9 >> 4 & 31) = 14   kUnicodeMiddle[14] = 10
//   leaf index    10 << 4 | (0xE9 & 15) = 169      kUnicodeLeaf[169] = 0x09
// and 0x09 is width 1, class 2 (lower).
inline unsigned unicode_property(char32_t code_point) {
  if (code_point >= kCodePointLimit) return 1;
  constexpr unsigned middle_mask = (1u << kUnicodeMiddleBits) - 1;
  constexpr unsigned leaf_mask = (1u << kUnicodeLeafBits) - 1;
  const unsigned top = kUnicodeTop[code_point >> (kUnicodeLeafBits + kUnicodeMiddleBits)];
  const unsigned middle =
      kUnicodeMiddle[top << kUnicodeMiddleBits | (code_point >> kUnicodeLeafBits & middle_mask)];
  return kUnicodeLeaf[middle << kUnicodeLeafBits | (code_point & leaf_mask)];
}

// Columns the character takes on a screen: 0 for combining marks (Mn, Me)
// and format characters (Cf) other than the soft hyphen, 2 for East Asian
// wide and fullwidth characters, 1 for the rest.
inline int display_width(char32_t code_point) {
  return static_cast<int>(unicode_property(code_point) & kUnicodeWidthMask);
}

inline CharClass char_class(char32_t code_point) {
  return static_cast<CharClass>(unicode_property(code_point) >> kUnicodeClassShift);
}

// A zero-width character joins the character before it.
inline bool is_zero_width(char32_t code_point) {
  return (unicode_property(code_point) & kUnicodeWidthMask) == 0;
}

}  // namespace kox
