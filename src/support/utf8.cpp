#include "support/utf8.h"

#include <cstdint>
#include <cstring>

#include "support/byte_class.h"
#include "support/unicode_properties.h"

namespace kox {

// The lead byte fixes the length and the range of the second byte; later
// bytes are any continuation byte (80..BF). The narrower second-byte
// ranges after E0, ED, F0 and F4 rule out overlong forms, surrogates and
// values above U+10FFFF.
//
// Worked examples:
//   E2 82 AC  lead E2: 3 bytes, second in 80..BF; 82 and AC fit, giving
//             0x2 << 12 | 0x02 << 6 | 0x2C = U+20AC (€), length 3
//   E0 80 80  lead E0: second must be in A0..BF; 80 is not, so E0 is an
//             invalid byte of length 1 (the overlong form of U+0000)
//   C3 (end)  lead C3 needs 2 bytes and has 1: an invalid byte
DecodedChar utf8_decode(const char* pos, const char* end) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(pos);
  const unsigned lead = bytes[0];
  constexpr DecodedChar invalid{kInvalidByte, 1};
  if (lead < 0x80) return {lead, 1};

  std::size_t length;
  char32_t code_point;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead < 0xC2) {
    return invalid;  // a continuation byte, or an overlong 2-byte lead
  } else if (lead < 0xE0) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead < 0xF0) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead < 0xF5) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return invalid;
  }

  if (static_cast<std::size_t>(end - pos) < length) return invalid;
  if (bytes[1] < low || bytes[1] > high) return invalid;
  code_point = code_point << 6 | (bytes[1] & 0x3F);
  for (std::size_t i = 2; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return invalid;
    code_point = code_point << 6 | (bytes[i] & 0x3F);
  }
  return {code_point, length};
}

// Worked example, on "e" U+0301 U+0302 "x" (65 CC 81 CC 82 78): the base
// "e" is not white space, so the step takes CC 81 (width 0) and CC 82
// (width 0), stops at 78, and gives length 5, width 1. On " " U+0301 the
// base is white space: length 1, width 1, and U+0301 is the next step.
CharStep char_step_beyond_ascii(const char* pos, const char* end) {
  const auto lead = static_cast<unsigned char>(pos[0]);
  if (byte_is_space(lead)) return {1, 1};
  const DecodedChar base = utf8_decode(pos, end);
  CharStep step{base.length, display_width(base.code_point)};
  // ASCII is never zero-width, so an ASCII byte ends the step undecoded.
  while (pos + step.length < end && static_cast<unsigned char>(pos[step.length]) >= 0x80) {
    const DecodedChar next = utf8_decode(pos + step.length, end);
    if (!is_zero_width(next.code_point)) break;
    step.length += next.length;
  }
  return step;
}

namespace {

// Length of the run of ASCII bytes that [pos, end) starts with, found
// eight bytes at a time.
std::size_t ascii_run(const char* pos, const char* end) {
  const char* scan = pos;
  while (end - scan >= 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, scan, sizeof chunk);
    if ((chunk & 0x8080808080808080u) != 0) break;
    scan += 8;
  }
  while (scan < end && static_cast<unsigned char>(*scan) < 0x80) ++scan;
  return static_cast<std::size_t>(scan - pos);
}

}  // namespace

// Each byte of an ASCII run is a character of width 1, save the last when
// more text follows: zero-width characters may join it, so char_step
// takes it. On "abc" U+0301 "d": the run "abc" counts 2 characters
// ("a", "b"), char_step takes "c" U+0301 (1 character, 1 column), and "d"
// counts 1: 4 characters, 4 columns.
TextExtent measure_text(const char* begin, const char* end) {
  TextExtent extent{0, 0};
  const char* pos = begin;
  while (pos < end) {
    const std::size_t run = ascii_run(pos, end);
    const std::size_t whole = pos + run == end || run == 0 ? run : run - 1;
    extent.characters += whole;
    extent.columns += whole;
    pos += whole;
    if (pos == end) break;
    const CharStep step = char_step(pos, end);
    pos += step.length;
    extent.characters += 1;
    extent.columns += static_cast<std::size_t>(step.width);
  }
  return extent;
}

namespace {

// The width shared by every code point of each block of 64 below U+10000,
// or kMixed where they differ: most characters beyond ASCII (the letters
// of most scripts, CJK ideographs) lie in blocks of one width, whose
// characters then need no table walk.
constexpr unsigned char kMixed = 0xFF;
constexpr std::size_t kBlocks = 0x10000 / 64;

struct BlockWidths {
  unsigned char width[kBlocks];
  BlockWidths() : width{} {
    for (std::size_t block = 0; block < kBlocks; ++block) {
      const auto first = static_cast<char32_t>(block * 64);
      const int shared = display_width(first);
      width[block] = static_cast<unsigned char>(shared);
      for (char32_t c = first + 1; c < first + 64; ++c) {
        if (display_width(c) != shared) {
          width[block] = kMixed;
          break;
        }
      }
    }
  }
};

int width_of(char32_t code_point) {
  static const BlockWidths blocks;
  if (code_point < 0x10000) {
    const unsigned char shared = blocks.width[code_point / 64];
    if (shared != kMixed) return shared;
  }
  return display_width(code_point);
}

}  // namespace

// Zero-width characters add nothing to the columns of the character they
// join, so the columns are the widths of the characters decoded one after
// the other, each once. E.g. "e" U+0301 "x" 漢: 1 + 0 + 1 + 2 = 4.
std::size_t measure_columns(const char* begin, const char* end) {
  std::size_t columns = 0;
  for (const char* pos = begin; pos < end;) {
    if (static_cast<unsigned char>(*pos) < 0x80) {
      ++columns;
      ++pos;
      continue;
    }
    const DecodedChar c = utf8_decode(pos, end);
    columns += static_cast<std::size_t>(width_of(c.code_point));
    pos += c.length;
  }
  return columns;
}

bool is_ascii(const char* begin, const char* end) {
  return ascii_run(begin, end) == static_cast<std::size_t>(end - begin);
}

namespace {

bool is_continuation(unsigned char c) {
  return c >= 0x80 && c < 0xC0;
}

// The length of the code unit (a well-formed sequence, or an invalid byte)
// that ends at `pos`, a boundary of forward decoding. A lead byte is never
// taken as a continuation, so forward decoding starts a unit at the last
// lead before `pos`; when that unit is well-formed and reaches exactly to
// `pos` it is the one, else the byte before `pos` stands alone. E.g. in
// E2 94 82 the lead E2 decodes to a unit of 3 reaching the end: one unit;
// in E2 82 AC 80 it decodes to 3, one short of the end: 80 is alone.
std::size_t unit_back(const char* begin, const char* pos) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(pos);
  if (!is_continuation(bytes[-1])) return 1;
  for (std::size_t k = 2; k <= 4 && static_cast<std::size_t>(pos - begin) >= k; ++k) {
    if (is_continuation(bytes[-static_cast<std::ptrdiff_t>(k)])) continue;
    const DecodedChar unit = utf8_decode(pos - k, pos);
    return unit.length == k ? k : 1;
  }
  return 1;
}

bool is_zero_width_unit(const char* pos, std::size_t length) {
  return length > 1 && is_zero_width(utf8_decode(pos, pos + length).code_point);
}

}  // namespace

// Back over the zero-width units, then over their base unless the line
// start or white space comes first. On "ab" U+0301 (61 62 CC 81): CC 81 is
// zero-width, the unit before it is "b": the character is 62 CC 81, 3
// bytes. On " " U+0301 the unit before the mark is white space: the mark
// is a character by itself, 2 bytes.
std::size_t char_step_back(const char* begin, const char* pos) {
  if (static_cast<unsigned char>(pos[-1]) < 0x80) return 1;
  const char* p = pos;
  for (;;) {
    const std::size_t unit = unit_back(begin, p);
    if (!is_zero_width_unit(p - unit, unit)) break;
    p -= unit;
    if (p == begin) return static_cast<std::size_t>(pos - p);
  }
  if (p == pos) return unit_back(begin, p);
  if (byte_is_space(static_cast<unsigned char>(p[-1]))) return static_cast<std::size_t>(pos - p);
  return static_cast<std::size_t>(pos - p) + unit_back(begin, p);
}

bool same_char(const char* a, std::size_t length, const char* b, const char* b_end) {
  if (static_cast<std::size_t>(b_end - b) < length || std::memcmp(a, b, length) != 0) return false;
  return length == static_cast<std::size_t>(b_end - b) || char_step(b, b_end).length == length;
}

}  // namespace kox
