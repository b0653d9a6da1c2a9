#include "support/byte_pairs.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace kox {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;

// The high bit of each byte of `x` that equals the byte repeated in
// `pattern`, exactly: adding 0x7F to a byte's low seven bits sets its high
// bit unless all of them are zero, and no carry leaves the byte. E.g. for
// the bytes [ab c] and the pattern of spaces, only the third byte is zero
// after the XOR, so only its high bit is set.
std::uint64_t bytes_equal(std::uint64_t x, std::uint64_t pattern) {
  x ^= pattern;
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The first pair of bytes c side by side in [begin, end), or `end`, eight
// places at a time where bytes are stored lowest first: in the marks of
// c, a mark shifted down a byte meets the mark before it where a pair
// begins, and the mark on the last byte of the eight before meets one on
// the first byte. E.g. in [abc  def] the spaces at 3 and 4 are marked,
// and the shifted mark of 4 meets that of 3. The last few bytes are read
// as the last eight of the text, from the pair that may begin just
// before them on.
const char* find_repeated_pair(const char* begin, const char* end, char c) {
  const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
  const char* p = begin;
  std::uint64_t carried = 0;  // bit 7: c ended the eight bytes before
  for (; end - p >= 8; p += 8) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    const std::uint64_t marks = bytes_equal(x, pattern);
    if ((carried & marks) != 0) return p - 1;
    const std::uint64_t pairs = marks & (marks >> 8);
    if (pairs != 0) return p + std::countr_zero(pairs) / 8;
    carried = marks >> 56;
  }
  const long left = end - p;
  if (left == 0) return end;
  if (end - begin < 8) {
    for (; end - p >= 2; ++p) {
      if (p[0] == c && p[1] == c) return p;
    }
    return end;
  }
  // Byte j of the last eight is at end - 8 + j; the pairs from p - 1 on
  // begin at j = 7 - left or later.
  std::uint64_t x;
  std::memcpy(&x, end - 8, 8);
  const std::uint64_t marks = bytes_equal(x, pattern);
  const std::uint64_t pairs = marks & (marks >> 8) & (~std::uint64_t{0} << (8 * (7 - left)));
  return pairs != 0 ? end - 8 + std::countr_zero(pairs) / 8 : end;
}

}  // namespace

// Two different bytes are found from the second, which is mostly rare
// ([/] of [*/]), with memchr; a byte repeated (two spaces, where spaces
// are everywhere) eight places at a time.
const char* find_pair_rest(const char* p, const char* end, char first, char second) {
  if (first != second) {
    while (end - p >= 2) {
      const void* found = std::memchr(p + 1, second, static_cast<std::size_t>(end - p - 1));
      if (found == nullptr) return end;
      p = static_cast<const char*>(found);
      if (p[-1] == first) return p - 1;
    }
    return end;
  }
  if constexpr (std::endian::native == std::endian::little)
    return find_repeated_pair(p, end, first);
  for (; end - p >= 2; ++p) {
    if (p[0] == first && p[1] == second) return p;
  }
  return end;
}

}  // namespace kox
