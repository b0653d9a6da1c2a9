// What separates the words of a body, and the scans that find them: the
// splitting into words, the counting of words, and the stepping over
// separators to the next word. The rule is the one byte kWordSeparator;
// every scan reads it from here. Each scan that finds or counts words is
// made two ways on every machine, one byte at a time and eight at a time,
// so that the tests hold the fast one to the plain one; the program takes
// eight at a time where the processor stores numbers with their lowest
// byte first, and one at a time elsewhere.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kox {

// Words are maximal runs of bytes other than this one.
inline constexpr char kWordSeparator = ' ';

constexpr bool separates_words(char c) {
  return c == kWordSeparator;
}

// How a scan steps through the bytes.
enum class Scan { bytes, chunks };
inline constexpr Scan kFastScan =
    std::endian::native == std::endian::little ? Scan::chunks : Scan::bytes;

// The first byte of [p, end) that is not a separator, or `end`.
inline const char* skip_separators(const char* p, const char* end) {
  while (p < end && separates_words(*p)) ++p;
  return p;
}

namespace word_scan {

// Eight separators, the byte of each in each byte of a number.
inline constexpr std::uint64_t kSeparators =
    0x0101010101010101 * static_cast<unsigned char>(kWordSeparator);
inline constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;

// `n` bytes at p (at most eight) as a number whose lowest byte is p's,
// on any machine; the bytes past them read as separators.
inline std::uint64_t load(const char* p, std::size_t n) {
  std::uint64_t x = kSeparators;
  std::memcpy(&x, p, n);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int k = 0; k < 8; ++k) swapped |= (x >> (8 * k) & 0xFF) << (8 * (7 - k));
    x = swapped;
  }
  return x;
}

// The last bytes of a body, from p to `end`, fewer than eight, as
// load_chunk() gives them.
inline std::uint64_t load_tail(const char* start, const char* p, const char* end) {
  const auto left = static_cast<std::size_t>(end - p);
  if (end - start >= 8) {
    // The last eight bytes, moved down so that p's byte comes first; the
    // bytes before p were looked at already.
    return load(end - 8, 8) >> (8 * (8 - left)) | kSeparators << (8 * left);
  }
  return load(p, left);
}

// The eight bytes at p, the first in the lowest byte; those at or past
// `end` read as separators. Nothing before `start` or from `end` on is
// read.
inline std::uint64_t load_chunk(const char* start, const char* p, const char* end) {
  if (end - p < 8) return load_tail(start, p, end);
  return load(p, 8);
}

// The high bit of each byte of x that is not a separator. A byte y of
// x ^ kSeparators is zero exactly for a separator; (y & 0x7F) + 0x7F
// carries into the high bit exactly when the low seven bits are not all
// zero, never beyond the byte. E.g. for the bytes [a b] (0x61, 0x20, 0x62
// and separators after) the result has bits 7 and 23 set.
inline std::uint64_t word_bytes(std::uint64_t x) {
  const std::uint64_t y = x ^ kSeparators;
  return (((y & kLow7) + kLow7) | y) & ~kLow7;
}

// The number of high bits set in x, which has no other bits set: moved
// down to 0 or 1 per byte, the bytes are summed into the top byte by the
// multiplication (without a population count instruction, which not
// every processor has).
inline std::size_t count_high_bits(std::uint64_t x) {
  return static_cast<std::size_t>(((x >> 7) * 0x0101010101010101) >> 56);
}

}  // namespace word_scan

// The number of words in [p, end): the bytes that are not separators
// and whose byte before is one (or the start).
template <Scan kScan = kFastScan>
std::size_t count_words(const char* p, const char* end) {
  std::size_t count = 0;
  if constexpr (kScan == Scan::chunks) {
    using namespace word_scan;
    std::uint64_t before = 0;  // bit 7: the byte before the chunk is in a word
    for (const char* chunk = p; chunk < end; chunk += 8) {
      const std::uint64_t in_word = word_bytes(load_chunk(p, chunk, end));
      count += count_high_bits(in_word & ~((in_word << 8) | before));
      before = in_word >> 56;
    }
  } else {
    bool in_word = false;
    for (; p < end; ++p) {
      const bool separator = separates_words(*p);
      if (!separator && !in_word) ++count;
      in_word = !separator;
    }
  }
  return count;
}

// Calls found(start, stop, beyond) for each word in [p, end), in order.
// Eight at a time, in the mask of the bytes that are not separators a word
// starts or stops wherever a byte differs from the one before it, so the
// set bits of mask ^ (mask moved up a byte) are the starts and the stops,
// alternately: a word costs two bit scans and no branch per byte.
// E.g. in [ab  c] the mask has bytes 0, 1 and 4 set; the changes are at
// 0 (start), 2 (stop) and 4 (start), and the word [c] stops at the end.
// `beyond` says whether the word may hold a byte of 0x80 or above: never
// without kBeyondAscii; with it, eight at a time, whether some chunk that
// the word touches holds one, and one at a time always.
template <bool kBeyondAscii, Scan kScan = kFastScan, class Found>
void split_words(const char* p, const char* end, Found&& found) {
  if constexpr (kScan == Scan::chunks) {
    using namespace word_scan;
    const char* const start = p;
    const char* word = nullptr;  // the start of the word being read
    bool beyond = false;         // of the word being read
    std::uint64_t before = 0;    // bit 7: the byte before the chunk is in a word
    for (const char* chunk = p; chunk < end; chunk += 8) {
      const std::uint64_t bytes = load_chunk(start, chunk, end);
      const std::uint64_t in_word = word_bytes(bytes);
      bool chunk_beyond = false;
      if constexpr (kBeyondAscii) {
        chunk_beyond = (bytes & ~kLow7) != 0;
        beyond = beyond || chunk_beyond;
      }
      std::uint64_t changes = in_word ^ ((in_word << 8) | before);
      before = in_word >> 56;
      while (changes != 0) {
        const char* at = chunk + std::countr_zero(changes) / 8;
        changes &= changes - 1;
        if (word == nullptr) {
          word = at;
          beyond = chunk_beyond;
        } else {
          found(word, at, beyond);
          word = nullptr;
        }
      }
    }
    // A byte past `end` reads as a separator, so only a word that reaches
    // the end of the last whole chunk is still open.
    if (word != nullptr) found(word, end, beyond);
  } else {
    const char* word = nullptr;  // the start of the word being read
    for (; p < end; ++p) {
      if (!separates_words(*p)) {
        if (word == nullptr) word = p;
      } else if (word != nullptr) {
        found(word, p, kBeyondAscii);
        word = nullptr;
      }
    }
    if (word != nullptr) found(word, end, kBeyondAscii);
  }
}

}  // namespace kox
