// Finds two given bytes side by side: the structure rules look for a gap
// of two spaces and for a comment's close in every line, and most lines
// hold neither.
#pragma once

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kox {

// find_pair() for what its inline part leaves: two different bytes, texts
// shorter than sixteen bytes, processors without SSE2.
const char* find_pair_rest(const char* p, const char* end, char first, char second);

#if defined(__SSE2__)
namespace byte_pairs {

// The first pair of bytes c side by side in [begin, end), sixteen places
// at a time or more, for a text of sixteen bytes or more: bit i of the
// marks is byte i, so a pair begins where a mark meets the next one
// shifted down a bit, and the mark on the last byte of a round meets one
// on the first byte of the next. E.g. in [abc  def...] the spaces at 3 and
// 4 are marked, and the shifted mark of 4 meets that of 3. The last few
// bytes are read as the last sixteen of the text, from the pair that may
// begin just before them on.
inline const char* find_repeated_pair_wide(const char* begin, const char* end, char c) {
  const __m128i pattern = _mm_set1_epi8(c);
  auto marks_at = [&](const char* p) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, pattern)));
  };
  const char* p = begin;
  unsigned carried = 0;  // bit 0: c ended the bytes before
  // Thirty-two at a time while they last, the marks of two loads side by
  // side, so that a line takes few rounds.
  for (; end - p >= 32; p += 32) {
    const unsigned marks = marks_at(p) | (marks_at(p + 16) << 16);
    if ((carried & marks) != 0) return p - 1;
    const unsigned pairs = marks & (marks >> 1);
    if (pairs != 0) return p + std::countr_zero(pairs);
    carried = marks >> 31;
  }
  for (; end - p >= 16; p += 16) {
    const unsigned marks = marks_at(p);
    if ((carried & marks) != 0) return p - 1;
    const unsigned pairs = marks & (marks >> 1);
    if (pairs != 0) return p + std::countr_zero(pairs);
    carried = marks >> 15;
  }
  const long left = end - p;
  if (left == 0) return end;
  // Byte j of the last sixteen is at end - 16 + j; the pairs from p - 1
  // on begin at j = 15 - left or later.
  const unsigned marks = marks_at(end - 16);
  const unsigned pairs = marks & (marks >> 1) & (~0U << (15 - left));
  return pairs != 0 ? end - 16 + std::countr_zero(pairs) : end;
}

}  // namespace byte_pairs
#endif

// The first position in [p, end) where `first` stands with `second` right
// after it (both before `end`), or `end` when there is none. E.g. in
// [a  b] the pair of spaces is at 1; in [a */] the pair [*/] is at 2. A
// byte repeated in a text of sixteen bytes or more, which every line of
// prose asks for, is found inline.
inline const char* find_pair(const char* p, const char* end, char first, char second) {
#if defined(__SSE2__)
  if (first == second && end - p >= 16) return byte_pairs::find_repeated_pair_wide(p, end, first);
#endif
  return find_pair_rest(p, end, first, second);
}

}  // namespace kox
