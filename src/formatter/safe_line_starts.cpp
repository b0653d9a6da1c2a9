#include "formatter/safe_line_starts.h"

#include "support/byte_class.h"

namespace kox {

namespace {

// Whether the word is `count` or more copies of c and nothing else.
bool repeats(const char* text, long bytes, char c, long count) {
  if (bytes < count) return false;
  for (long i = 0; i < bytes; ++i) {
    if (text[i] != c) return false;
  }
  return true;
}

// One to nine digits and then `.` or `)`: an ordered list's marker, which
// "in 2020." would become at the start of a line.
bool ordinal(const char* text, long bytes) {
  if (bytes < 2 || bytes > 10) return false;
  const char last = text[bytes - 1];
  if (last != '.' && last != ')') return false;
  for (long i = 0; i + 1 < bytes; ++i) {
    if (!byte_is_digit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace

// E.g. [-], [12.], [##], [===], [>quoted], [|cell] and [```sh] start
// blocks; [-x], [1.5], [#1], [#######] and [~~] do not.
bool starts_block(const char* text, long bytes) {
  if (bytes <= 0) return false;
  const char c = text[0];
  if (bytes == 1 && (c == '*' || c == '+')) return true;
  if (c == '>' || c == '|') return true;
  if (repeats(text, bytes, '-', 1) || repeats(text, bytes, '=', 1)) return true;
  if (bytes <= 6 && repeats(text, bytes, '#', 1)) return true;
  if (bytes >= 3 && (c == '`' || c == '~') && text[1] == c && text[2] == c) return true;
  return ordinal(text, bytes);
}

// E.g. body width 12 and the words [see - the 1. list]: [-] joins [see]
// (the run [see -] is 5 wide) and [1.] joins [the] ([the 1.] is 6), so
// the lines can break only before [see], [the] and [list].
bool glue_block_starts(const ParagraphText& paragraph, WordList& words, long body_width,
                       bool keep_words) {
  WordTexts texts(paragraph);
  bool glued = false;
  long run = 0;  // natural length of the run back to the last free word
  for (std::size_t k = 0; k < words.size(); ++k) {
    Word& w = words[k];
    const long bytes = words.bytes(k);
    const char* text = texts.next(w, bytes);
    const long joined = run + gap_before(w) + w.len;
    if (k > 0 && (w.flags & WORD_CONTINUES) == 0 && starts_block(text, bytes) &&
        (keep_words || joined <= body_width)) {
      w.flags |= WORD_GLUED;
      glued = true;
      run = joined;
    } else {
      run = w.len;
    }
  }
  return glued;
}

}  // namespace kox
