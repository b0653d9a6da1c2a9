#include "analysis/affix_measure.h"

#include <cstring>

#include <algorithm>

#include "support/byte_class.h"
#include "support/text_steps.h"
#include "support/utf8.h"

namespace kox {

namespace {

// The lines measured, the first being the reference line that candidates
// are taken from, stepped through a character at a time as `Stepper`
// takes them. Positions are byte offsets on the reference line, and every
// one is a character boundary: characters compare equal when they are the
// same bytes, so a common part ends on a boundary of every line. E.g. in
// the UTF-8 mode [xé one] and [xé two] with é written as "e" U+0301 share
// [xé ]; against [xe two] the second characters "e" U+0301 and "e" differ,
// although their first bytes agree, and the shared start is [x].
template <class Stepper>
struct Run {
  const TextLine* first;
  const TextLine* end;
  const CharTable& body_chars;
  bool body;
  bool structure;
  const char* ref;
  const char* ref_end;

  long length() const { return ref_end - ref; }
  long step(long pos) const { return static_cast<long>(Stepper::step(ref + pos, ref_end).length); }
  long step_back(long pos) const { return static_cast<long>(Stepper::step_back(ref, ref + pos)); }
  bool is_body(long pos) const { return Stepper::is_member(body_chars, ref + pos, ref_end); }
  // Under `structure` a doc tag belongs to the body: a `\` or `@` before
  // an ASCII letter (`\param`, `@return`), or a `:` before one (`:param`),
  // ends a prefix as a body character does. So does the `/` that opens a
  // path (`/usr/bin`), unless a `/` or `*` comes before it (`//x`, `*/x`).
  bool ends_prefix(long pos) const {
    if (is_body(pos)) return true;
    if (!structure || pos + 1 >= length()) return false;
    const char c = ref[pos];
    if (!byte_is_letter(static_cast<unsigned char>(ref[pos + 1]))) return false;
    if (c == '/') return pos == 0 || (ref[pos - 1] != '/' && ref[pos - 1] != '*');
    return c == '\\' || c == '@' || c == ':';
  }
};

// Under `structure` a prefix never ends inside a word that opens with
// marks of inline markup: lines that begin [[![Build] and [[![Coverage]
// share [[![], which belongs to their words, not to a leader. The word
// that ends a prefix is dropped from it when it holds such a mark and, on
// some line, goes on right after the prefix. E.g. [> [x] one] and
// [> [y] two] give [> ], not [> []; [`--a`] and [`--b`] give [], not
// [`--]. So do the dashes of options and the signs of numbers: [# --all
// x] and [# --any y] give [# ], not [# --]; [+-inf] and [+-nan] give [].
bool marks_inline(char c) {
  return c == '[' || c == '(' || c == '!' || c == '*' || c == '_' || c == '`' || c == '"' ||
         c == '\'' || c == '<' || c == '{' || c == '~' || c == '-' || c == '+';
}

template <class Stepper>
long before_inline_marks(const Run<Stepper>& run, long start, long candidate) {
  long marks = candidate;
  bool inline_mark = false;
  bool dashes = true;
  while (marks > start && run.ref[marks - 1] != ' ') {
    inline_mark = inline_mark || marks_inline(run.ref[marks - 1]);
    dashes = dashes && run.ref[marks - 1] == '-';
    --marks;
  }
  // Dashes that begin the lines lead a comment ([--text] in Lua).
  if (!inline_mark || (dashes && marks == start)) return candidate;
  for (const TextLine* line = run.first; line != run.end; ++line) {
    if (candidate < line->length && line->text[candidate] != ' ') return marks;
  }
  return candidate;
}

// The common prefix: the reference line's candidate cut down to what every
// other line shares. E.g. with letters as body characters and `body` on,
// [# foo: bar] and [# foo: baz] share [# foo: ba]; the trailing [ba] is
// dropped, the space before it kept, so the prefix is [# foo: ] (7).
template <class Stepper>
long measure_prefix(const Run<Stepper>& run, long start) {
  long candidate = start;
  if (run.body) {
    candidate = run.length();
  } else {
    while (candidate < run.length() && !run.ends_prefix(candidate)) {
      candidate += run.step(candidate);
    }
  }
  for (const TextLine* line = run.first + 1; line != run.end && candidate > start; ++line) {
    const char* other_end = line->text + line->length;
    long i = start;
    while (i < candidate) {
      const long n = run.step(i);
      if (!Stepper::same(run.ref + i, static_cast<std::size_t>(n), line->text + i, other_end)) {
        break;
      }
      i += n;
    }
    candidate = i;
  }
  if (run.body) {
    for (long i = candidate; i > start;) {
      i -= run.step_back(i);
      if (run.ref[i] == ' ') continue;
      if (!run.ends_prefix(i)) break;
      candidate = i;
    }
  }
  if (run.structure) candidate = before_inline_marks(run, start, candidate);
  return candidate;
}

// The common suffix, as the offset on the reference line where it begins.
// E.g. with letters as body characters and `body` on, [alpha |xy|] and
// [beta |xy|] share [a |xy|]; the leading [a ] is dropped and its space
// taken back, so the suffix is [ |xy|] (5). With `body` off, [aaaa  |]
// and [cccc  |] share [  |], which loses a space: [ |] (2).
template <class Stepper>
long measure_suffix_start(const Run<Stepper>& run, long prefix, long outer_suffix_len) {
  const long limit = run.length() - outer_suffix_len;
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
  // Once the candidate reaches the limit no line can shorten it further.
  for (const TextLine* line = run.first + 1; line != run.end && candidate < limit; ++line) {
    const char* other = line->text;
    long r = limit;
    long o = line->length - outer_suffix_len;
    while (r > candidate && o > prefix) {
      const auto n =
          static_cast<long>(same_before<Stepper>(run.ref, run.ref + r, other, other + o));
      if (n == 0) break;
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
    if (pos > candidate && run.ref[pos - last] == ' ') pos -= last;
    candidate = pos;
  } else {
    // A suffix never begins with two spaces. A space is always a
    // character by itself.
    while (run.length() - candidate >= 2 && run.ref[candidate] == ' ' &&
           run.ref[candidate + 1] == ' ') {
      ++candidate;
    }
  }
  return candidate;
}

// Under `structure`, whether the ending the lines share from `start` on
// the reference line is a border, which stays a suffix: it stands in one
// column on every line (all lines are as wide) and is no mark that ends
// words, or white space sets it off from the text (it begins with a
// space, or a space stands before it on some line). Spaces alone never
// are. E.g. [| a |] and [| bc |]: [ |] begins with a space; [foo;] and
// [barbaz;]: [;] is glued to words of other widths, so it stays in the
// body; [`a` {any}] and [`b` {any}]: [}] ends a word, though in one column.
template <class Stepper>
bool is_border(const Run<Stepper>& run, long start) {
  long pos = start;
  while (pos < run.length() && run.ref[pos] == ' ') ++pos;
  if (pos == run.length()) return false;
  if (pos > start) return true;
  const long suffix_bytes = run.length() - start;
  auto columns = [](const TextLine& line) {
    return leading_chars<Stepper>(line.text, line.text + line.length, line.length).columns;
  };
  const long ref_columns = columns(*run.first);
  bool aligned = true;
  for (const TextLine* line = run.first; line != run.end; ++line) {
    const long before = line->length - suffix_bytes - 1;
    if (before >= 0 && line->text[before] == ' ') return true;
    aligned = aligned && columns(*line) == ref_columns;
  }
  if (!aligned) return false;
  for (long i = start; i < run.length(); ++i) {
    if (std::strchr(")]}>\"'`.,;:!?", run.ref[i]) == nullptr) return true;
  }
  return false;
}

// measure_suffix_start() with the rule above: an ending beyond the outer
// suffix that is no border is left to the body.
template <class Stepper>
long suffix_start(const Run<Stepper>& run, long prefix, long outer_suffix_len) {
  const long start = measure_suffix_start(run, prefix, outer_suffix_len);
  const long limit = run.length() - outer_suffix_len;
  if (run.structure && start < limit && !is_border(run, start)) return limit;
  return start;
}

// Under k in the byte mode the bytes of a UTF-8 character stay together,
// in the body: a prefix that ends inside one ends before it, a suffix that
// begins inside one begins after it. E.g. [> м x] and [> в y] share
// [> \xD0] (м is D0 BC, в is D0 B2), which would cut the first character
// of both words; the prefix is [> ]. Bytes that form no character count
// one by one, as in the byte mode.
long character_start(const char* text, long pos, long limit) {
  for (long lead = pos - 1; lead >= limit && lead >= pos - 3; --lead) {
    const auto byte = static_cast<unsigned char>(text[lead]);
    if ((byte & 0xC0) == 0x80) continue;
    return byte >= 0xC0 ? lead : pos;
  }
  return pos;
}

long whole_prefix(const char* text, long length, long start, long prefix) {
  const long lead = character_start(text, prefix, start);
  if (lead == prefix) return prefix;
  const DecodedChar c = utf8_decode(text + lead, text + length);
  return c.code_point != kInvalidByte && lead + static_cast<long>(c.length) > prefix ? lead
                                                                                     : prefix;
}

long whole_suffix_start(const char* text, long length, long start, long limit) {
  if (start >= limit) return start;
  const long lead = character_start(text, start, 0);
  if (lead == start) return start;
  const DecodedChar c = utf8_decode(text + lead, text + length);
  const long end = lead + static_cast<long>(c.length);
  return c.code_point != kInvalidByte && end > start ? std::min(end, limit) : start;
}

template <class Stepper>
AffixLengths measure(const TextLine* first, const TextLine* end, AffixLengths outer,
                     const MeasureOptions& options) {
  const Run<Stepper> run{first,
                         end,
                         options.body_chars,
                         options.body,
                         options.structure,
                         first->text,
                         first->text + first->length};
  long prefix = measure_prefix(run, outer.prefix);
  long start = suffix_start(run, prefix, outer.suffix);
  if (options.keep_words && !options.utf8) {
    prefix = whole_prefix(run.ref, run.length(), outer.prefix, prefix);
    start = whole_suffix_start(run.ref, run.length(), start, run.length() - outer.suffix);
  }
  return {prefix, run.length() - start};
}

}  // namespace

AffixLengths measure_affixes(const TextLine* first, const TextLine* end, AffixLengths outer,
                             const MeasureOptions& options) {
  return options.utf8 ? measure<Utf8Stepper>(first, end, outer, options)
                      : measure<ByteStepper>(first, end, outer, options);
}

}  // namespace kox
