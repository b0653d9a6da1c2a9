#include "formatter/output_lines.h"

#include <utility>

#include "formatter/line_breaking.h"
#include "formatter/word_list.h"
#include "support/line_array.h"
#include "support/memory.h"

namespace kox {

namespace {

// Where one side's affix begins on each input line, and its lengths.
struct AffixSide {
  const char* const* starts;  // one per input line
  long length;                // chosen for the paragraph
  long first_length;          // the first line's own
};

// What every output line of one paragraph shares.
struct Layout {
  long line_count;  // input lines
  long hang;
  AffixSide prefix;
  AffixSide suffix;
  long fill_width;  // L: the body width that lines are filled to
  bool just;
  bool last;
};

// The words of one output line, from `first` up to, not including, `stop`.
struct LineWords {
  const Word* first = nullptr;  // null for a line without words
  const Word* stop = nullptr;
  long gaps = 0;
  long natural = 0;  // natural length
};

LineWords line_words(const Word* first) {
  LineWords words;
  if (first == nullptr) return words;
  words.first = first;
  words.stop = first->break_at;
  words.natural = natural_length(first, words.stop);
  for (const Word* v = first->next; v != words.stop; v = v->next) ++words.gaps;
  return words;
}

long clamp(long value, long high) {
  if (value < 0) return 0;
  return value < high ? value : high;
}

char* put_spaces(char* out, long count) {
  for (long i = 0; i < count; ++i) *out++ = ' ';
  return out;
}

char* put_text(char* out, const char* text, long count) {
  for (long i = 0; i < count; ++i) *out++ = text[i];
  return out;
}

// One side's affix of output line `index` (from 0). Beyond the input lines
// it comes from the last line; when the whole paragraph lay within the
// hanging lines, only that line's first-line share of it is copied and
// spaces fill the rest. E.g. prefix 2, first-line prefix 1, hang 3 and
// the one input line [->a]: output lines 2 and 3 begin [-] and a space.
char* put_affix(char* out, const Layout& layout, const AffixSide& side, long index) {
  long copied = side.length;
  if (index >= layout.line_count) {
    index = layout.line_count - 1;
    if (layout.line_count <= layout.hang) copied = clamp(side.first_length, side.length);
  }
  out = put_text(out, side.starts[index], copied);
  return put_spaces(out, side.length - copied);
}

// The words of a line, with the spare width spread over the gaps on a
// justified line: an accumulator that starts at half the gap count hands
// out one space each time it passes the gap count, so the gaps differ by
// at most one space and together get exactly `spare`. E.g. 3 gaps and 2
// spare: the accumulator goes 1, 3 (a space, back to 0), 2, 4 (a space),
// so the gaps get 1, 0 and 1 spaces more.
char* put_body(char* out, const LineWords& words, long spare, bool justified) {
  long accumulator = words.gaps / 2;
  out = put_text(out, words.first->text, words.first->len);
  for (const Word* w = words.first->next; w != words.stop; w = w->next) {
    out = put_spaces(out, gap_before(*w));
    if (justified) {
      accumulator += spare;
      while (accumulator >= words.gaps) {
        *out++ = ' ';
        accumulator -= words.gaps;
      }
    }
    out = put_text(out, w->text, w->len);
  }
  return out;
}

// Builds output line `index` from the words starting at `w` (or none) and
// adds it to `lines` at once, so that a later failure releases it with
// the others. False after writing the message.
bool make_line(const Layout& layout, long index, const Word* w, LineArrayBuilder& lines,
               ErrorMessage& message) {
  const LineWords words = line_words(w);
  bool justified = layout.just && ((w != nullptr && words.stop != nullptr) || layout.last);
  const long prefix = layout.prefix.length;
  const long suffix = layout.suffix.length;
  long length = prefix + words.natural;
  if (suffix > 0 || justified) length = prefix + layout.fill_width + suffix;

  Owned<char[]> owned = allocate_array<char>(static_cast<std::size_t>(length) + 1);
  if (owned == nullptr) {
    error_out_of_memory(message);
    return false;
  }
  char* line = owned.get();
  if (!lines.add(std::move(owned), message)) return false;

  char* out = put_affix(line, layout, layout.prefix, index);
  if (w != nullptr) out = put_body(out, words, layout.fill_width - words.natural, justified);
  out = put_spaces(out, line + (length - suffix) - out);
  out = put_affix(out, layout, layout.suffix, index);
  *out = 0;
  return true;
}

// The greatest natural length among the lines of the breaking.
long longest_line(const WordList& words) {
  long longest = 0;
  for (const Word* w = words.first(); w != nullptr; w = w->break_at) {
    long n = natural_length(w, w->break_at);
    if (n > longest) longest = n;
  }
  return longest;
}

}  // namespace

LineArray format_paragraph(char* const* first, char* const* end, const ParagraphAffixes& affixes,
                           const FormatOptions& options, ErrorMessage& message) {
  long line_count = end - first;
  if (line_count <= 0) {
    error_impossibility(message, 4);
    return LineArray();
  }
  Owned<const char*[]> suffix_starts =
      allocate_array<const char*>(static_cast<std::size_t>(line_count));
  if (suffix_starts == nullptr) {
    error_out_of_memory(message);
    return LineArray();
  }
  const long prefix = affixes.prefix;
  const long suffix = affixes.suffix;
  const long body_width = options.width - prefix - suffix;

  WordList words;
  if (!build_word_list(first, end, {prefix, suffix}, suffix_starts.get(), words, message)) {
    return LineArray();
  }
  if (options.guess) mark_sentence_breaks(words, options.cap);
  if (!handle_long_words(words, body_width, options.Report, message)) return LineArray();
  const bool broken = options.just
                          ? break_justified(words, body_width, options.last, message)
                          : break_lines(words, body_width, options.fit, options.last, message);
  if (!broken) return LineArray();

  LineArrayBuilder lines;
  if (!lines.start(message)) return LineArray();

  const Layout layout{
      .line_count = line_count,
      .hang = options.hang,
      .prefix = {first, prefix, affixes.first_prefix_len},
      .suffix = {suffix_starts.get(), suffix, affixes.first_suffix_len},
      .fill_width = options.touch && !options.just ? longest_line(words) : body_width,
      .just = options.just,
      .last = options.last,
  };
  long made = 0;
  for (const Word* w = words.first(); made < options.hang || w != nullptr; ++made) {
    if (!make_line(layout, made, w, lines, message)) return LineArray();
    if (w != nullptr) w = w->break_at;
  }
  return lines.finish(message);
}

}  // namespace kox
