#include "analysis/affix_measure.h"

namespace kox {

namespace {

using Byte = unsigned char;

const Byte* bytes_of(const char* line) {
  return reinterpret_cast<const Byte*>(line);
}

// The lines measured; the first is the reference line that candidates
// are taken from.
struct Run {
  const TextLine* first;
  const TextLine* end;
  const CharTable& body_chars;
  bool body;
  const Byte* ref;
  long length;  // of the reference line
};

// The common prefix: the reference line's candidate cut down to what every
// other line shares. E.g. with letters as body characters and `body` on,
// [# foo: bar] and [# foo: baz] share [# foo: ba]; the trailing [ba] is
// dropped, the space before it kept, so the prefix is [# foo: ] (7).
long measure_prefix(const Run& run, long start) {
  const Byte* ref = run.ref;
  long candidate = start;
  if (run.body) {
    candidate = run.length;
  } else {
    while (candidate < run.length && !run.body_chars.contains(ref[candidate])) {
      ++candidate;
    }
  }
  for (const TextLine* line = run.first + 1; line != run.end && candidate > start; ++line) {
    const Byte* other = bytes_of(line->text);
    long i = start;
    // ref[i] is never 0 below the candidate, so a shorter line stops at
    // its terminator.
    while (i < candidate && ref[i] == other[i]) ++i;
    candidate = i;
  }
  if (run.body) {
    for (long i = candidate; i > start; --i) {
      Byte c = ref[i - 1];
      if (c == ' ') continue;
      if (!run.body_chars.contains(c)) break;
      candidate = i - 1;
    }
  }
  return candidate;
}

// The common suffix, as the offset on the reference line where it begins.
// E.g. with letters as body characters and `body` on, [alpha |xy|] and
// [beta |xy|] share [a |xy|]; the leading [a ] is dropped and its space
// taken back, so the suffix is [ |xy|] (5).
long measure_suffix_start(const Run& run, long prefix, long outer_suffix_len) {
  const Byte* ref = run.ref;
  long limit = run.length - outer_suffix_len;
  long candidate = limit;
  if (run.body) {
    if (prefix < limit) candidate = prefix;
  } else {
    while (candidate > prefix && !run.body_chars.contains(ref[candidate - 1])) {
      --candidate;
    }
  }
  // Once the candidate reaches the limit no line can shorten it further.
  for (const TextLine* line = run.first + 1; line != run.end && candidate < limit; ++line) {
    const Byte* other = bytes_of(line->text);
    long r = limit;
    long o = line->length - outer_suffix_len;
    while (r > candidate && o > prefix && ref[r - 1] == other[o - 1]) {
      --r;
      --o;
    }
    candidate = r;
  }
  if (run.body) {
    long pos = candidate;
    while (pos < limit && (ref[pos] == ' ' || run.body_chars.contains(ref[pos]))) ++pos;
    if (pos > candidate && ref[pos - 1] == ' ') --pos;
    candidate = pos;
  } else {
    // A suffix never begins with two spaces.
    while (run.length - candidate >= 2 && ref[candidate] == ' ' && ref[candidate + 1] == ' ') {
      ++candidate;
    }
  }
  return candidate;
}

}  // namespace

AffixLengths measure_affixes(const TextLine* first, const TextLine* end,
                             const CharTable& body_chars, bool body, AffixLengths outer) {
  const Run run{first, end, body_chars, body, bytes_of(first->text), first->length};
  long prefix = measure_prefix(run, outer.prefix);
  return {prefix, run.length - measure_suffix_start(run, prefix, outer.suffix)};
}

}  // namespace kox
