// The two ways the passes over a line step through its text: a byte at a
// time, or (in the UTF-8 mode) a character at a time, a character being
// what char_step takes: one UTF-8 character with the zero-width characters
// that follow it. A rule about prefixes, suffixes or words is written once
// as a template over a stepper and instantiated for both, so that the two
// modes differ only in how they step and measure.
//
// Positions stay byte offsets in both modes. In the UTF-8 mode every
// position a stepper hands out is a character boundary, and two
// characters are the same when they are the same bytes: "e" U+0301 and
// "e" differ although their first bytes agree.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "support/byte_class.h"
#include "support/char_set.h"
#include "support/unicode_properties.h"
#include "support/utf8.h"

namespace kox {

// Each byte a character, one column wide, classed by its value alone.
struct ByteStepper {
  // The character at `pos` (before `end`).
  static CharStep step(const char*, const char*) { return {1, 1}; }
  // The length of the character that ends at `pos` (after `begin`).
  static std::size_t step_back(const char*, const char*) { return 1; }
  // Whether the character at `b` (at most b_end) is the one at `a`, of
  // `length` bytes, which lies before the end of its line. A line ends in
  // a zero byte, and the reader drops the zero bytes of the text, so at
  // b_end the bytes differ without a test of the bounds.
  static bool same(const char* a, std::size_t, const char* b, const char*) { return *a == *b; }
  static bool is_member(const CharTable& table, const char* pos, const char*) {
    return table.contains(static_cast<unsigned char>(*pos));
  }
  // The letter or digit class of the character at `pos`: bytes 128 to
  // 255 have none.
  static CharClass letter_class(const char* pos, const char*) {
    const auto c = static_cast<unsigned char>(*pos);
    return byte_is_upper(c)   ? CharClass::upper
           : byte_is_lower(c) ? CharClass::lower
           : byte_is_digit(c) ? CharClass::digit
                              : CharClass::none;
  }
  // The characters of [begin, end).
  static long count(const char* begin, const char* end) { return end - begin; }
};

// Each UTF-8 character with its zero-width followers a character, as wide
// as its display width; a multi-byte character is classed by its Unicode
// class, an ASCII or invalid byte as by ByteStepper.
struct Utf8Stepper {
  static CharStep step(const char* pos, const char* end) { return char_step(pos, end); }
  static std::size_t step_back(const char* begin, const char* pos) {
    return char_step_back(begin, pos);
  }
  static bool same(const char* a, std::size_t length, const char* b, const char* b_end) {
    return same_char(a, length, b, b_end);
  }
  static bool is_member(const CharTable& table, const char* pos, const char* end) {
    return table.contains_char(pos, end);
  }
  static CharClass letter_class(const char* pos, const char* end) {
    if (static_cast<unsigned char>(*pos) < 0x80) return ByteStepper::letter_class(pos, end);
    return char_class(utf8_decode(pos, end).code_point);
  }
  static long count(const char* begin, const char* end) {
    return static_cast<long>(measure_text(begin, end).characters);
  }
};

// The first `count` characters of [begin, end) as `Stepper` takes them,
// or all when fewer. E.g. in the UTF-8 mode the first 2 of [│ ab] are 4
// bytes, 2 characters, 2 columns; in the byte mode 2 bytes.
template <class Stepper>
CharSpan leading_chars(const char* begin, const char* end, long count) {
  if constexpr (std::is_same_v<Stepper, ByteStepper>) {
    // A byte is a character of one column: no need to step.
    long n = end - begin < count ? end - begin : count;
    if (n < 0) n = 0;
    return {n, n, n};
  }
  CharSpan span{0, 0, 0};
  const char* pos = begin;
  while (span.characters < count && pos < end) {
    const CharStep step = Stepper::step(pos, end);
    pos += step.length;
    span.characters += 1;
    span.columns += step.width;
  }
  span.bytes = pos - begin;
  return span;
}

// The last `count` characters of [begin, end), or all when fewer; their
// columns are those of the same characters taken forward.
template <class Stepper>
CharSpan trailing_chars(const char* begin, const char* end, long count) {
  if constexpr (std::is_same_v<Stepper, ByteStepper>)
    return leading_chars<Stepper>(begin, end, count);
  CharSpan span{0, 0, 0};
  const char* pos = end;
  while (span.characters < count && pos > begin) {
    pos -= Stepper::step_back(begin, pos);
    span.characters += 1;
  }
  span.bytes = end - pos;
  span.columns = leading_chars<Stepper>(pos, end, span.characters).columns;
  return span;
}

// Whether the characters ending at `a_pos` (on the line from a_begin) and
// at `b_pos` (from b_begin) are the same; their common length when they
// are, else 0. Both positions must lie after their line's start.
template <class Stepper>
std::size_t same_before(const char* a_begin, const char* a_pos, const char* b_begin,
                        const char* b_pos) {
  const std::size_t n = Stepper::step_back(a_begin, a_pos);
  if (Stepper::step_back(b_begin, b_pos) != n || std::memcmp(a_pos - n, b_pos - n, n) != 0) {
    return 0;
  }
  return n;
}

}  // namespace kox
