#include "analysis/affix_measure.h"

#include <cstring>

#include "support/utf8.h"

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

// The same two measurements on whole characters, for the UTF-8 mode.
// Positions stay byte offsets, and every one is a character boundary:
// characters compare equal when they are the same bytes, so a common part
// ends on a boundary of every line. E.g. [xé one] and [xé two] with é
// written as "e" U+0301: the bytes agree up to the space, and so do the
// characters; against [xe two] the second characters "e" U+0301 and "e"
// differ, although their first bytes agree, and the prefix is [x].
struct CharRun {
  const TextLine* first;
  const TextLine* end;
  const CharTable& body_chars;
  bool body;
  const char* ref;
  const char* ref_end;

  long step(long pos) const { return static_cast<long>(char_step(ref + pos, ref_end).length); }
  long step_back(long pos) const { return static_cast<long>(char_step_back(ref, ref + pos)); }
  bool is_body(long pos) const { return body_chars.contains_char(ref + pos, ref_end); }
};

long measure_prefix_chars(const CharRun& run, long start) {
  const long length = run.ref_end - run.ref;
  long candidate = start;
  if (run.body) {
    candidate = length;
  } else {
    while (candidate < length && !run.is_body(candidate)) candidate += run.step(candidate);
  }
  for (const TextLine* line = run.first + 1; line != run.end && candidate > start; ++line) {
    const char* other_end = line->text + line->length;
    long i = start;
    while (i < candidate) {
      const long n = run.step(i);
      if (!same_char(run.ref + i, static_cast<std::size_t>(n), line->text + i, other_end)) break;
      i += n;
    }
    candidate = i;
  }
  if (run.body) {
    for (long i = candidate; i > start;) {
      const long n = run.step_back(i);
      i -= n;
      if (run.ref[i] == ' ') continue;
      if (!run.is_body(i)) break;
      candidate = i;
    }
  }
  return candidate;
}

long measure_suffix_start_chars(const CharRun& run, long prefix, long outer_suffix_len) {
  const long length = run.ref_end - run.ref;
  const long limit = length - outer_suffix_len;
  long candidate = limit;
  if (run.body) {
    if (prefix < limit) candidate = prefix;
  } else {
    while (candidate > prefix) {
      const long before = candidate - run.step_back(candidate);
      if (run.is_body(before)) break;
      candidate = before;
    }
  }
  for (const TextLine* line = run.first + 1; line != run.end && candidate < limit; ++line) {
    const char* other = line->text;
    long r = limit;
    long o = line->length - outer_suffix_len;
    while (r > candidate && o > prefix) {
      const long n = run.step_back(r);
      if (static_cast<long>(char_step_back(other, other + o)) != n ||
          std::memcmp(run.ref + r - n, other + o - n, static_cast<std::size_t>(n)) != 0) {
        break;
      }
      r -= n;
      o -= n;
    }
    candidate = r;
  }
  if (run.body) {
    long pos = candidate;
    long last = 0;  // length of the last character passed
    while (pos < limit && (run.ref[pos] == ' ' || run.is_body(pos))) {
      last = run.step(pos);
      pos += last;
    }
    if (pos > candidate && run.ref[pos - 1] == ' ' && last == 1) --pos;
    candidate = pos;
  } else {
    // A suffix never begins with two spaces; a space is always a
    // character by itself.
    while (length - candidate >= 2 && run.ref[candidate] == ' ' && run.ref[candidate + 1] == ' ') {
      ++candidate;
    }
  }
  return candidate;
}

}  // namespace

AffixLengths measure_affixes(const TextLine* first, const TextLine* end,
                             const CharTable& body_chars, bool body, AffixLengths outer,
                             bool utf8) {
  if (utf8) {
    const CharRun run{first, end, body_chars, body, first->text, first->text + first->length};
    long prefix = measure_prefix_chars(run, outer.prefix);
    return {prefix, first->length - measure_suffix_start_chars(run, prefix, outer.suffix)};
  }
  const Run run{first, end, body_chars, body, bytes_of(first->text), first->length};
  long prefix = measure_prefix(run, outer.prefix);
  return {prefix, run.length - measure_suffix_start(run, prefix, outer.suffix)};
}

}  // namespace kox
