#include "analysis/paragraph_affixes.h"

#include <algorithm>

#include "analysis/affix_measure.h"
#include "support/text_steps.h"

namespace kox {

namespace {

long clamp(long value, long high) {
  if (value < 0) return 0;
  return value < high ? value : high;
}

// The first (or, on the suffix side, the last) `count` characters of a
// line.
CharSpan affix_of(const TextLine& line, long count, bool suffix_side) {
  const char* text_end = line.text + line.length;
  return suffix_side ? trailing_chars<Utf8Stepper>(line.text, text_end, count)
                     : leading_chars<Utf8Stepper>(line.text, text_end, count);
}

// The columns of a paragraph's prefix (or suffix, `suffix_side`) of
// `length` characters. In the byte mode a byte is a column, so they are
// the length (a line too short to hold the affix stops the paragraph
// later, with its own message). In the UTF-8 mode they are the widest
// that the lines after the hanging ones take, so that none of them comes
// out wider than the width; or, when the paragraph lies within the
// hanging lines, those of the affix that the output lines after it get:
// the first-line share of the last line, and spaces for the rest. E.g.
// `p2` over [漢字ab] and [ab漢字]: 4 columns; with `h1`, `p2` and the one
// line [漢 x] whose own prefix is empty: 0 characters of it and 2 spaces,
// 2 columns.
long affix_columns(ByteStepper, const TextLine*, const TextLine*, long, long length, long, bool) {
  return length;
}

long affix_columns(Utf8Stepper, const TextLine* first, const TextLine* end, long hang, long length,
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
  return leading_chars<Utf8Stepper>(from, last.text + last.length, share).columns +
         (length - share);
}

// The columns of a list item's prefix of `length` characters, `share` of
// which later lines take from their own line before spaces: the widest of
// the first line's prefix and each line's share with the spaces. E.g. in
// the UTF-8 mode the item [│ • a] and [│   b], prefix 4 with share 2:
// [│ • ] and [│ ] with 2 spaces, 4 columns each.
template <class Stepper>
long item_columns(const TextLine* first, const TextLine* end, long length, long share) {
  long widest = leading_chars<Stepper>(first->text, first->text + first->length, length).columns;
  for (const TextLine* line = first; line != end; ++line) {
    const long columns =
        leading_chars<Stepper>(line->text, line->text + line->length, share).columns + length -
        share;
    if (columns > widest) widest = columns;
  }
  return widest;
}

// The first `hang` lines stay out of the measurement, so that a hanging
// first line or a list marker does not shorten what the rest share. E.g.
// with `hang` 1, [1. The first item text], [   continues here],
// [   and here] measures only the last two lines: prefix 3, while the
// first line keeps its own recorded prefix 0. The measured lengths are
// bytes, turned into characters here: they carry over to lines whose
// affixes are other bytes (the hanging ones, and the padding after the
// last line).
template <class Stepper>
ParagraphAffixes choose(const TextLine* first, const TextLine* end, const LineInfo& info,
                        const AffixOptions& options) {
  const long count = end - first;
  const bool scan = count > options.hang + 1;
  AffixLengths scanned;
  if (scan && (options.prefix < 0 || options.suffix < 0)) {
    const AffixLengths measured = measure_affixes(first + options.hang, end, AffixLengths{},
                                                  {.body_chars = options.body_chars,
                                                   .body = options.body,
                                                   .utf8 = options.utf8,
                                                   .structure = options.structure,
                                                   .keep_words = options.keep_words});
    const TextLine& line = first[options.hang];
    const char* line_end = line.text + line.length;
    scanned.prefix = Stepper::count(line.text, line.text + measured.prefix);
    scanned.suffix = Stepper::count(line_end - measured.suffix, line_end);
  }
  const char* text = first->text;
  const char* text_end = text + first->length;
  long first_prefix_end = info.prefix_len;
  if (count == 1 && options.quote) {
    // A lone line takes every quote character after its recorded prefix,
    // even up to the end of the line.
    while (first_prefix_end < first->length &&
           Stepper::is_member(options.quote_chars, text + first_prefix_end, text_end)) {
      first_prefix_end +=
          static_cast<long>(Stepper::step(text + first_prefix_end, text_end).length);
    }
  }
  const long first_prefix = Stepper::count(text, text + first_prefix_end);
  const long first_suffix = Stepper::count(text_end - info.suffix_len, text_end);
  ParagraphAffixes chosen{first_prefix, first_suffix, options.prefix, options.suffix};
  if (chosen.prefix < 0) chosen.prefix = scan ? scanned.prefix : first_prefix;
  if (chosen.suffix < 0) chosen.suffix = scan ? scanned.suffix : first_suffix;
  if (info.item_prefix_len > 0 && options.prefix < 0) {
    // A list item: its first line's leader is the share of the later lines.
    chosen.item = true;
    chosen.prefix = Stepper::count(text, text + info.item_prefix_len);
    const long leader_end = std::min(info.prefix_len, info.item_prefix_len);
    chosen.first_prefix_len = Stepper::count(text, text + leader_end);
    chosen.prefix_columns =
        item_columns<Stepper>(first, end, chosen.prefix, chosen.first_prefix_len);
  } else {
    chosen.prefix_columns = affix_columns(Stepper{}, first, end, options.hang, chosen.prefix,
                                          chosen.first_prefix_len, false);
  }
  chosen.suffix_columns = affix_columns(Stepper{}, first, end, options.hang, chosen.suffix,
                                        chosen.first_suffix_len, true);
  return chosen;
}

}  // namespace

ParagraphAffixes choose_affixes(const TextLine* first, const TextLine* end, const LineInfo& info,
                                const AffixOptions& options) {
  return options.utf8 ? choose<Utf8Stepper>(first, end, info, options)
                      : choose<ByteStepper>(first, end, info, options);
}

}  // namespace kox
