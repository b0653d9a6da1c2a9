#include "analysis/paragraph_affixes.h"

#include "analysis/affix_measure.h"
#include "support/utf8.h"

namespace kox {

namespace {

long chars_of(const char* begin, const char* end) {
  return static_cast<long>(measure_text(begin, end).characters);
}

long clamp(long value, long high) {
  if (value < 0) return 0;
  return value < high ? value : high;
}

// The first (or, on the suffix side, the last) `count` characters of a
// line.
CharSpan affix_of(const TextLine& line, long count, bool suffix_side) {
  const char* text_end = line.text + line.length;
  return suffix_side ? trailing_chars(line.text, text_end, count)
                     : leading_chars(line.text, text_end, count);
}

// The columns of a paragraph's prefix (or suffix, `suffix_side`) of
// `length` characters: the widest that the lines after the hanging ones
// take, so that none of them comes out wider than the width; or, when the
// paragraph lies within the hanging lines, those of the affix that the
// output lines after it get: the first-line share of the last line, and
// spaces for the rest. E.g. `p2` over [漢字ab] and [ab漢字]: 4 columns;
// with `h1`, `p2` and the one line [漢 x] whose own prefix is empty: 0
// characters of it and 2 spaces, 2 columns.
long affix_columns(const TextLine* first, const TextLine* end, long hang, long length,
                   long first_share, bool suffix_side) {
  const long count = end - first;
  if (count > hang) {
    long widest = 0;
    for (const TextLine* line = first + hang; line != end; ++line) {
      const long columns = affix_of(*line, length, suffix_side).columns;
      if (columns > widest) widest = columns;
    }
    return widest;
  }
  const TextLine& last = end[-1];
  const long share = clamp(first_share, length);
  const char* from = last.text;
  if (suffix_side) from += last.length - affix_of(last, length, true).bytes;
  return leading_chars(from, last.text + last.length, share).columns + (length - share);
}

// choose_affixes() in the UTF-8 mode: the same choice, with the measured
// byte lengths turned into characters, which carry over to lines whose
// affixes are other bytes (the hanging ones, and the padding after the
// last line).
ParagraphAffixes choose_affixes_utf8(const TextLine* first, const TextLine* end,
                                     const LineInfo& info, const AffixOptions& options) {
  long count = end - first;
  bool scan = count > options.hang + 1;
  long scanned_prefix = 0;
  long scanned_suffix = 0;
  if (scan && (options.prefix < 0 || options.suffix < 0)) {
    const AffixLengths scanned = measure_affixes(first + options.hang, end, options.body_chars,
                                                 options.body, AffixLengths{}, true);
    const TextLine& line = first[options.hang];
    scanned_prefix = chars_of(line.text, line.text + scanned.prefix);
    scanned_suffix = chars_of(line.text + line.length - scanned.suffix, line.text + line.length);
  }
  const char* text = first->text;
  const char* text_end = text + first->length;
  long first_prefix_end = info.prefix_len;
  if (count == 1 && options.quote) {
    while (first_prefix_end < first->length &&
           options.quote_chars.contains_char(text + first_prefix_end, text_end)) {
      first_prefix_end += static_cast<long>(char_step(text + first_prefix_end, text_end).length);
    }
  }
  const long first_prefix = chars_of(text, text + first_prefix_end);
  const long first_suffix = chars_of(text_end - info.suffix_len, text_end);
  ParagraphAffixes chosen{first_prefix, first_suffix, options.prefix, options.suffix};
  if (chosen.prefix < 0) chosen.prefix = scan ? scanned_prefix : first_prefix;
  if (chosen.suffix < 0) chosen.suffix = scan ? scanned_suffix : first_suffix;
  chosen.prefix_columns =
      affix_columns(first, end, options.hang, chosen.prefix, chosen.first_prefix_len, false);
  chosen.suffix_columns =
      affix_columns(first, end, options.hang, chosen.suffix, chosen.first_suffix_len, true);
  return chosen;
}

}  // namespace

// The first `hang` lines stay out of the measurement, so that a hanging
// first line or a list marker does not shorten what the rest share. E.g.
// with `hang` 1, [1. The first item text], [   continues here],
// [   and here] measures only the last two lines: prefix 3, while the
// first line keeps its own recorded prefix 0.
ParagraphAffixes choose_affixes(const TextLine* first, const TextLine* end, const LineInfo& info,
                                const AffixOptions& options) {
  if (options.utf8) return choose_affixes_utf8(first, end, info, options);
  long count = end - first;
  bool scan = count > options.hang + 1;
  AffixLengths scanned;
  if (scan && (options.prefix < 0 || options.suffix < 0)) {
    scanned = measure_affixes(first + options.hang, end, options.body_chars, options.body,
                              AffixLengths{});
  }
  long first_prefix = info.prefix_len;
  if (count == 1 && options.quote) {
    // A lone line takes every quote character after its recorded prefix,
    // even up to the end of the line.
    const auto* line = reinterpret_cast<const unsigned char*>(first->text);
    while (first_prefix < first->length && options.quote_chars.contains(line[first_prefix])) {
      ++first_prefix;
    }
  }
  ParagraphAffixes chosen{first_prefix, info.suffix_len, options.prefix, options.suffix};
  if (chosen.prefix < 0) chosen.prefix = scan ? scanned.prefix : first_prefix;
  if (chosen.suffix < 0) chosen.suffix = scan ? scanned.suffix : info.suffix_len;
  chosen.prefix_columns = chosen.prefix;
  chosen.suffix_columns = chosen.suffix;
  return chosen;
}

}  // namespace kox
