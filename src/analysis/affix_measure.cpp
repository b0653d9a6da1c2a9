#include "analysis/affix_measure.h"

#include <cstring>

namespace kox {

namespace {

using Byte = unsigned char;

const Byte* bytes_of(const char* line) {
  return reinterpret_cast<const Byte*>(line);
}

// The common prefix: the reference line's candidate cut down to what every
// other line shares. E.g. with letters as body characters and `body` on,
// [# foo: bar] and [# foo: baz] share [# foo: ba]; the trailing [ba] is
// dropped, the space before it kept, so the prefix is [# foo: ] (7).
long measure_prefix(char* const* first, char* const* end, const CharSet& body_chars, bool body,
                    long start, long length) {
  const Byte* ref = bytes_of(first[0]);
  long candidate = start;
  if (body) {
    candidate = length;
  } else {
    while (candidate < length && !charset_contains(ref[candidate], body_chars)) ++candidate;
  }
  for (char* const* line = first + 1; line != end && candidate > start; ++line) {
    const Byte* other = bytes_of(*line);
    long i = start;
    // ref[i] is never 0 below the candidate, so a shorter line stops at
    // its terminator.
    while (i < candidate && ref[i] == other[i]) ++i;
    candidate = i;
  }
  if (body) {
    for (long i = candidate; i > start; --i) {
      Byte c = ref[i - 1];
      if (c == ' ') continue;
      if (!charset_contains(c, body_chars)) break;
      candidate = i - 1;
    }
  }
  return candidate;
}

// The common suffix, as the offset on the reference line where it begins.
// E.g. with letters as body characters and `body` on, [alpha |xy|] and
// [beta |xy|] share [a |xy|]; the leading [a ] is dropped and its space
// taken back, so the suffix is [ |xy|] (5).
long measure_suffix_start(char* const* first, char* const* end, const CharSet& body_chars,
                          bool body, long prefix, long outer_suffix_len, long length) {
  const Byte* ref = bytes_of(first[0]);
  long limit = length - outer_suffix_len;
  long candidate = limit;
  if (body) {
    if (prefix < limit) candidate = prefix;
  } else {
    while (candidate > prefix && !charset_contains(ref[candidate - 1], body_chars)) --candidate;
  }
  // Once the candidate reaches the limit no line can shorten it further,
  // which also spares measuring the length of every other line.
  for (char* const* line = first + 1; line != end && candidate < limit; ++line) {
    const Byte* other = bytes_of(*line);
    long r = limit;
    long o = static_cast<long>(std::strlen(*line)) - outer_suffix_len;
    while (r > candidate && o > prefix && ref[r - 1] == other[o - 1]) {
      --r;
      --o;
    }
    candidate = r;
  }
  if (body) {
    long pos = candidate;
    while (pos < limit && (ref[pos] == ' ' || charset_contains(ref[pos], body_chars))) ++pos;
    if (pos > candidate && ref[pos - 1] == ' ') --pos;
    candidate = pos;
  } else {
    // A suffix never begins with two spaces.
    while (length - candidate >= 2 && ref[candidate] == ' ' && ref[candidate + 1] == ' ') {
      ++candidate;
    }
  }
  return candidate;
}

}  // namespace

AffixLengths measure_affixes(char* const* first, char* const* end, const CharSet& body_chars,
                             bool body, AffixLengths outer) {
  long length = static_cast<long>(std::strlen(first[0]));
  long prefix = measure_prefix(first, end, body_chars, body, outer.prefix, length);
  long suffix_start =
      measure_suffix_start(first, end, body_chars, body, prefix, outer.suffix, length);
  return {prefix, length - suffix_start};
}

}  // namespace kox
