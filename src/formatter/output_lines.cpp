#include "formatter/output_lines.h"

#include <algorithm>
#include <cstddef>

#include "formatter/line_breaking.h"
#include "formatter/safe_line_starts.h"
#include "formatter/unit_breaking.h"
#include "support/text_steps.h"
#include "support/utf8.h"

namespace kox {

namespace {

// What every output line of one paragraph shares.
struct Layout {
  const TextLine* lines;  // the input lines
  bool utf8;              // affix lengths count characters
  long line_count;
  long hang;
  long prefix;
  long suffix;
  long first_prefix_len;
  long first_suffix_len;
  long fill_width;  // L: the body width that lines are filled to
  bool just;
  bool last;
  bool item;  // a list item: later lines keep the first line's share of the prefix
  LineEnds ends;
};

long clamp(long value, long high) {
  if (value < 0) return 0;
  return value < high ? value : high;
}

// Writes one side's affix of output line `index` (from 0), `length` long,
// from `source` bytes into the line it is copied from. Beyond the input
// lines it comes from the last line; when the whole paragraph lay within
// the hanging lines, only that line's first-line share of it is copied
// and spaces fill the rest. E.g. prefix 2, first-line prefix 1, hang 3 and
// the one input line [->a]: output lines 2 and 3 begin [-] and a space.
void write_other_affix(const Layout& layout, long index, bool suffix_side, OutStream& out) {
  const long length = suffix_side ? layout.suffix : layout.prefix;
  long copied = length;
  if (layout.item && index > 0 && !suffix_side) copied = clamp(layout.first_prefix_len, length);
  if (index >= layout.line_count) {
    index = layout.line_count - 1;
    if (layout.line_count <= layout.hang) {
      copied = clamp(suffix_side ? layout.first_suffix_len : layout.first_prefix_len, length);
    }
  }
  const TextLine& line = layout.lines[index];
  const char* line_end = line.text + line.length;
  if (layout.utf8) {
    // The same in characters.
    const char* from =
        suffix_side ? line_end - trailing_chars<Utf8Stepper>(line.text, line_end, length).bytes
                    : line.text;
    out.write(from,
              static_cast<std::size_t>(leading_chars<Utf8Stepper>(from, line_end, copied).bytes));
    out.fill(' ', static_cast<std::size_t>(length - copied));
    return;
  }
  const char* from = suffix_side ? line_end - length : line.text;
  out.write(from, static_cast<std::size_t>(copied));
  out.fill(' ', static_cast<std::size_t>(length - copied));
}

// Mostly the whole affix of the line's own input line, in bytes: that is
// copied here, at once.
inline void write_affix(const Layout& layout, long index, bool suffix_side, OutStream& out) {
  if (!layout.utf8 && index < layout.line_count && (suffix_side || !layout.item || index == 0)) {
    const TextLine& line = layout.lines[index];
    const long length = suffix_side ? layout.suffix : layout.prefix;
    out.write(suffix_side ? line.text + line.length - length : line.text,
              static_cast<std::size_t>(length));
    return;
  }
  write_other_affix(layout, index, suffix_side, out);
}

// The code below is made twice, on kBytes: whether the words keep byte
// lengths apart from their lengths. Most paragraphs do not (all text
// without u, and ASCII text under it), and their words are then written
// without a look at a second array or at WORD_WIDER, which only a word
// cut by characters carries.

// The columns that a word takes beyond its length.
template <bool kBytes>
long wider_by(const Word& word) {
  if constexpr (kBytes) {
    return (word.flags & WORD_WIDER) != 0 ? 1 : 0;
  } else {
    return 0;
  }
}

// The bytes of word k.
template <bool kBytes>
long bytes_of(const WordList& words, std::size_t k) {
  if constexpr (kBytes) {
    return words.byte_lengths()[k];
  } else {
    return words[k].len;
  }
}

// How a line's spare width goes into its gaps: not at all, or when
// `justified`, `spare` columns over `gaps` gaps.
struct Spread {
  bool justified;
  long spare;
  long gaps;
};

// Writes the words [first, stop) with the gaps between them, the spare
// width spread over the gaps when justified: an accumulator that starts
// at half the gap count hands out one space each time it passes the gap
// count, so the gaps differ by at most one space and together get exactly
// `spare`. E.g. 3 gaps and 2 spare: the accumulator goes 1, 3 (a space,
// back to 0), 2, 4 (a space), so the gaps get 1, 0 and 1 spaces more.
// Words that stand one space apart in their input line and get one space
// in the output are copied together, as one run of the input: the word
// before ends the run, and one space (a skip of 1) stands between them.
// Returns the natural length written, with kNatural (else 0).
template <bool kBytes, bool kNatural>
long write_words(const WordList& words, std::size_t first, std::size_t stop, WordTexts& texts,
                 const Spread& spread, OutStream& out) {
  const long gaps = spread.gaps;
  long accumulator = gaps / 2;
  const Word& head = words[first];
  const long head_bytes = bytes_of<kBytes>(words, first);
  const char* run = texts.next(head, head_bytes);
  const char* run_end = run + head_bytes;
  long natural = kNatural ? head.len + wider_by<kBytes>(head) : 0;
  for (std::size_t k = first + 1; k < stop; ++k) {
    const Word& w = words[k];
    long spaces = gap_before(w);
    if constexpr (kNatural) natural += spaces + w.len + wider_by<kBytes>(w);
    if (spread.justified) {
      accumulator += spread.spare;
      spaces += accumulator / gaps;
      accumulator %= gaps;
    }
    const long bytes = bytes_of<kBytes>(words, k);
    // A word one space after the word before in its input line: its text
    // follows the run, and `texts` is told only where the run ends.
    if (spaces == 1 && w.skip == 1 && (w.flags & WORD_CONTINUES) == 0) {
      run_end += 1 + bytes;
      continue;
    }
    texts.pass_to(run_end);
    const char* text = texts.next(w, bytes);
    out.write(run, static_cast<std::size_t>(run_end - run));
    out.fill(' ', static_cast<std::size_t>(spaces));
    run = text;
    run_end = text + bytes;
  }
  texts.pass_to(run_end);
  out.write(run, static_cast<std::size_t>(run_end - run));
  return natural;
}

// Ends output line `index`, the last when `last_line`: the tail, then CR LF
// where the input line it takes its prefix from ended so.
inline void end_line(const Layout& layout, long index, bool last_line, OutStream& out) {
  if (last_line && layout.ends.tail_length > 0) {
    out.write(layout.ends.tail, static_cast<std::size_t>(layout.ends.tail_length));
  }
  const long source = index < layout.line_count ? index : layout.line_count - 1;
  if (layout.ends.crlf != nullptr && layout.ends.crlf[source]) out.put('\r');
  out.put('\n');
}

// Whether the line of words from `first` to `stop` is justified: under j,
// a line that another line of words follows, or every line under l; never
// a line kept whole, nor the line before one (it ends a run as a final
// line would).
bool justified_line(const Layout& layout, const WordList& words, std::size_t first,
                    std::size_t stop) {
  if (!layout.just) return false;
  const std::size_t count = words.size();
  if (first < count && (words[first].flags & WORD_KEPT_WHOLE) != 0) return false;
  if (layout.last) return true;
  return first < count && stop < count && (words[stop].flags & WORD_KEPT_WHOLE) == 0;
}

// Writes output line `index` made of the words from `first` (the word
// count for a line without words) and its line end.
template <bool kBytes>
void write_line(const Layout& layout, long index, bool last_line, const WordList& words,
                std::size_t first, WordTexts& texts, OutStream& out) {
  const std::size_t count = words.size();
  const bool has_words = first < count;
  const std::size_t stop = has_words ? words[first].break_at : count;
  const bool justified = justified_line(layout, words, first, stop);
  write_affix(layout, index, false, out);
  long natural = 0;
  if (has_words) {
    long spare = 0;
    const auto gaps = static_cast<long>(stop - first - 1);
    if (justified) spare = layout.fill_width - natural_length(words, first, stop);
    // Only a line padded to a suffix or justified needs its length.
    natural =
        layout.suffix > 0 || justified
            ? write_words<kBytes, true>(words, first, stop, texts, {justified, spare, gaps}, out)
            : write_words<kBytes, false>(words, first, stop, texts, {false, 0, gaps}, out);
    if (justified) natural += spare;
  }
  // Lines without a suffix carry no trailing spaces unless justified.
  if (layout.suffix > 0 || justified) {
    // A character wider than the body leaves no room to fill.
    if (natural < layout.fill_width) {
      out.fill(' ', static_cast<std::size_t>(layout.fill_width - natural));
    }
    write_affix(layout, index, true, out);
  }
  end_line(layout, index, last_line, out);
}

// The greatest natural length among the lines of the breaking; a line kept
// whole is wider than any other may be padded to.
long longest_line(const WordList& words) {
  long longest = 0;
  for (std::size_t w = 0; w < words.size(); w = words[w].break_at) {
    if ((words[w].flags & WORD_KEPT_WHOLE) != 0) continue;
    long n = natural_length(words, w, words[w].break_at);
    if (words.has_bytes()) {
      for (std::size_t k = w; k < words[w].break_at; ++k) n += wider_by<true>(words[k]);
    }
    if (n > longest) longest = n;
  }
  return longest;
}

// Whether the words, at least one, fit on one line of `width`: then
// breaking them by the shortest line and the least shortfall makes them
// one line (a breaking in two or more has a shorter line, and a final
// line costs nothing), glued words or not. E.g. [ab cd] (5 columns)
// fits width 5; [ab.  Cd] with its extra space (7) does not fit 6. Stops
// as soon as they do not.
bool fits_one_line(const WordList& words, long width) {
  long n = words[0].len;
  for (std::size_t k = 1; k < words.size() && n <= width; ++k) {
    n += gap_before(words[k]) + words[k].len;
  }
  return n <= width;
}

// Writes every output line of the paragraph, broken into lines.
template <bool kBytes>
void write_lines(const Layout& layout, const ParagraphText& paragraph, const WordList& words,
                 OutStream& out) {
  WordTexts texts(paragraph);
  const std::size_t count = words.size();
  std::size_t w = 0;
  for (long made = 0; made < layout.hang || w < count; ++made) {
    const std::size_t next = w < count ? words[w].break_at : count;
    write_line<kBytes>(layout, made, next == count && made + 1 >= layout.hang, words, w, texts,
                       out);
    w = next;
  }
}

}  // namespace

bool format_paragraph(LineSpan lines, const ParagraphAffixes& affixes, const FormatOptions& options,
                      const LineEnds& ends, WordList& words, OutStream& out,
                      ErrorMessage& message) {
  const long line_count = lines.end - lines.first;
  if (line_count <= 0) {
    error_impossibility(message, 4);
    return false;
  }
  const long prefix = affixes.prefix;
  const long suffix = affixes.suffix;
  const long body_width = options.utf8
                              ? options.width - affixes.prefix_columns - affixes.suffix_columns
                              : options.width - prefix - suffix;
  const ParagraphText paragraph{
      .first = lines.first,
      .end = lines.end,
      .affixes = {prefix, suffix},
      .utf8 = options.utf8,
      .guess = options.guess,
      .cap = options.cap,
      .rest_prefix = affixes.item ? std::min(affixes.first_prefix_len, prefix) : -1,
      .block_starts = options.structure,
  };

  // The width long words are cut to: none under k, nor under Report,
  // where the first of them ends the run.
  words.set_cut_width(options.keep_words || options.Report ? 0 : body_width);
  if (!build_word_list(paragraph, words, message)) return false;
  // Under k no word is cut, so none is too long to report either.
  const bool cut = !options.keep_words && words.longest() > body_width;
  if (!options.keep_words &&
      !handle_long_words(paragraph, words, body_width, options.Report, message)) {
    return false;
  }
  // Under structure most list items are paragraphs of one line: where the
  // words fit on it, no word needs gluing to the one before it and no
  // breaking is searched.
  const bool one_line = options.structure && !options.fit && !options.just && !words.empty() &&
                        fits_one_line(words, body_width);
  bool glued = false;
  if (options.structure && !one_line) {
    // The pieces of cut words are marked on their texts again.
    if (cut) mark_block_starts(paragraph, words);
    glued = glue_block_starts(paragraph, words, body_width, options.keep_words);
  }
  const UnitBreaking how{.body_width = body_width,
                         .keep_words = options.keep_words,
                         .just = options.just,
                         .fit = options.fit,
                         .last = options.last};
  bool broken = false;
  if (one_line) {
    words[0].break_at = static_cast<WordIndex>(words.size());
    broken = true;
  } else if (needs_units(words, glued, how)) {
    broken = break_in_units(words, how, message);
  } else if (options.just) {
    broken = break_justified(words, body_width, options.last, message);
  } else {
    broken = break_lines(words, body_width, {.fit = options.fit, .last = options.last}, message);
  }
  if (!broken) return false;

  // Nothing below can fail.
  const Layout layout{
      .lines = lines.first,
      .utf8 = options.utf8,
      .line_count = line_count,
      .hang = options.hang,
      .prefix = prefix,
      .suffix = suffix,
      .first_prefix_len = affixes.first_prefix_len,
      .first_suffix_len = affixes.first_suffix_len,
      // Only lines with a suffix are filled when not justified.
      .fill_width = options.touch && !options.just && suffix > 0 ? longest_line(words) : body_width,
      .just = options.just,
      .last = options.last,
      .item = affixes.item,
      .ends = ends,
  };
  if (words.has_bytes()) {
    write_lines<true>(layout, paragraph, words, out);
  } else {
    write_lines<false>(layout, paragraph, words, out);
  }
  return true;
}

}  // namespace kox
