// UTF-8 decoding, and the step over one character of a line as the UTF-8
// mode counts characters: a character together with the zero-width
// characters that follow it.
#pragma once

#include <cstddef>

namespace kox {

// The code point reported for a byte that begins no well-formed sequence.
// It lies beyond Unicode, so it has width 1 and no class.
inline constexpr char32_t kInvalidByte = 0x110000;

struct DecodedChar {
  char32_t code_point;  // kInvalidByte for an invalid byte
  std::size_t length;   // bytes, 1 to 4
};

// The character that starts at `pos`, which must be before `end`. Reads
// nothing at or after `end`.
DecodedChar utf8_decode(const char* pos, const char* end);

struct CharStep {
  std::size_t length;  // bytes
  int width;           // columns
};

CharStep char_step_beyond_ascii(const char* pos, const char* end);

// The character that starts at `pos` (before `end`), with the zero-width
// characters after it unless it is white space. A zero-width character met
// first (at the start of a line, or after white space) is a character of
// width 0 that takes those after it the same way. White space counts one
// column; what a tab is worth is the caller's business.
inline CharStep char_step(const char* pos, const char* end) {
  // Every zero-width character is beyond ASCII, so an ASCII byte that
  // ends the text or is followed by another ASCII byte stands alone.
  if (static_cast<unsigned char>(pos[0]) < 0x80 &&
      (pos + 1 == end || static_cast<unsigned char>(pos[1]) < 0x80)) {
    return {1, 1};
  }
  return char_step_beyond_ascii(pos, end);
}

struct TextExtent {
  std::size_t characters;
  std::size_t columns;
};

// Characters and columns of [begin, end), stepping as char_step does.
TextExtent measure_text(const char* begin, const char* end);

// The columns of measure_text(begin, end), found faster.
std::size_t measure_columns(const char* begin, const char* end);

// True when no byte of [begin, end) is 0x80 or above.
bool is_ascii(const char* begin, const char* end);

// The length in bytes of the character that ends at `pos`, which must be a
// character boundary after `begin` (the start of the line): the same
// character that char_step would have stepped over, going forward from
// `begin`.
std::size_t char_step_back(const char* begin, const char* pos);

// A run of whole characters at one end of a line.
struct CharSpan {
  long bytes;
  long characters;  // fewer than asked for when the line is shorter
  long columns;
};

// Whether the characters at `a` (before a_end) and `b` (before b_end) are
// the same bytes; `length` is the byte length of the one at `a`.
bool same_char(const char* a, std::size_t length, const char* b, const char* b_end);

}  // namespace kox
