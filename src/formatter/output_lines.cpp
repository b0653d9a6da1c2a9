#include "formatter/output_lines.h"

#include "formatter/line_breaking.h"
#include "formatter/word_list.h"
#include "support/line_array.h"
#include "support/memory.h"

namespace kox {

namespace {

// What every output line of one paragraph shares.
struct Layout {
  char* const* first;  // the input lines
  long line_count;
  const char* const* suffix_starts;
  long first_prefix_len;
  long first_suffix_len;
  long hang;
  long prefix;
  long suffix;
  long fill_width;  // L: the body width that lines are filled to
  bool just;
  bool last;
};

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

// The prefix of output line `index` (from 0): beyond the input lines it
// comes from the last line, and when the whole paragraph lay within the
// hanging lines only that line's own first-line share of it is copied.
char* put_prefix(char* out, const Layout& layout, long index) {
  if (index < layout.line_count) return put_text(out, layout.first[index], layout.prefix);
  const char* last_line = layout.first[layout.line_count - 1];
  if (layout.line_count > layout.hang) return put_text(out, last_line, layout.prefix);
  long copied = clamp(layout.first_prefix_len, layout.prefix);
  out = put_text(out, last_line, copied);
  return put_spaces(out, layout.prefix - copied);
}

char* put_suffix(char* out, const Layout& layout, long index) {
  if (index < layout.line_count) {
    return put_text(out, layout.suffix_starts[index], layout.suffix);
  }
  const char* last_suffix = layout.suffix_starts[layout.line_count - 1];
  if (layout.line_count > layout.hang) return put_text(out, last_suffix, layout.suffix);
  long copied = clamp(layout.first_suffix_len, layout.suffix);
  out = put_text(out, last_suffix, copied);
  return put_spaces(out, layout.suffix - copied);
}

// The words from `first_word` up to `stop`, with the spare width spread
// over the gaps on a justified line: an accumulator that starts at half
// the gap count hands out one space each time it passes the gap count, so
// the gaps differ by at most one space and together get exactly `spare`.
char* put_body(char* out, const Word* first_word, const Word* stop, long gaps, long spare,
               bool justified) {
  long accumulator = gaps / 2;
  out = put_text(out, first_word->text, first_word->len);
  for (const Word* w = first_word->next; w != stop; w = w->next) {
    *out++ = ' ';
    if (justified) {
      accumulator += spare;
      while (accumulator >= gaps) {
        *out++ = ' ';
        accumulator -= gaps;
      }
    }
    if ((w->flags & WORD_EXTRA_SPACE) != 0) *out++ = ' ';
    out = put_text(out, w->text, w->len);
  }
  return out;
}

// Builds output line `index` from the words starting at `w` (or none) and
// adds it to `lines` at once, so that a later failure releases it with
// the others. False after writing the message.
bool make_line(const Layout& layout, long index, const Word* w, LineArrayBuilder& lines,
               ErrorMessage& message) {
  long natural = 0;
  long gaps = 0;
  const Word* stop = nullptr;
  if (w != nullptr) {
    stop = w->break_at;
    natural = natural_length(w, stop);
    for (const Word* v = w->next; v != stop; v = v->next) ++gaps;
  }
  bool justified = layout.just && ((w != nullptr && stop != nullptr) || layout.last);
  long length = layout.prefix + natural;
  if (layout.suffix > 0 || justified) length = layout.prefix + layout.fill_width + layout.suffix;

  Owned<char[]> owned = allocate_array<char>(static_cast<std::size_t>(length) + 1);
  if (owned == nullptr) {
    error_out_of_memory(message);
    return false;
  }
  char* line = owned.get();
  if (!lines.add(std::move(owned), message)) return false;

  char* out = put_prefix(line, layout, index);
  if (w != nullptr) {
    out = put_body(out, w, stop, gaps, layout.fill_width - natural, justified);
  }
  out = put_spaces(out, line + (length - layout.suffix) - out);
  out = put_suffix(out, layout, index);
  *out = 0;
  return true;
}

// The greatest natural length among the lines of the breaking.
long longest_line(const Word* head) {
  long longest = 0;
  for (const Word* w = head->next; w != nullptr; w = w->break_at) {
    long n = natural_length(w, w->break_at);
    if (n > longest) longest = n;
  }
  return longest;
}

// The words of one call, released on every way out.
struct ParagraphWords {
  Word head{nullptr, nullptr, nullptr, nullptr, 0, 0, 0};
  Word* tail = &head;

  ParagraphWords() = default;
  ParagraphWords(const ParagraphWords&) = delete;
  ParagraphWords& operator=(const ParagraphWords&) = delete;
  ~ParagraphWords() { free_word_list(&head, tail); }
};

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

  ParagraphWords words;
  if (!build_word_list(first, end, {prefix, suffix}, suffix_starts.get(), &words.head, words.tail,
                       message)) {
    return LineArray();
  }
  if (options.guess) mark_sentence_breaks(&words.head, words.tail, options.cap);
  if (!handle_long_words(&words.head, words.tail, body_width, options.Report, message)) {
    return LineArray();
  }
  const bool broken =
      options.just
          ? break_justified(&words.head, words.tail, body_width, options.last, message)
          : break_lines(&words.head, words.tail, body_width, options.fit, options.last, message);
  if (!broken) return LineArray();

  LineArrayBuilder lines;
  if (!lines.start(message)) return LineArray();

  const Layout layout{first,
                      line_count,
                      suffix_starts.get(),
                      affixes.first_prefix_len,
                      affixes.first_suffix_len,
                      options.hang,
                      prefix,
                      suffix,
                      options.touch && !options.just ? longest_line(&words.head) : body_width,
                      options.just,
                      options.last};
  long made = 0;
  for (const Word* w = words.head.next; made < options.hang || w != nullptr; ++made) {
    if (!make_line(layout, made, w, lines, message)) return LineArray();
    if (w != nullptr) w = w->break_at;
  }
  return lines.finish(message);
}

}  // namespace kox
