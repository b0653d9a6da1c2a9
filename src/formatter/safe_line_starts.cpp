#include "formatter/safe_line_starts.h"

#include "support/block_markers.h"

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

}  // namespace

// E.g. [-], [12.], [(iv)], [•], [@param], [##], [===], [>quoted],
// [|cell] and [```sh] start blocks; [-x], [1.5], [#1], [#######], [\c]
// and [~~] do not.
bool starts_block(const char* text, long bytes) {
  if (bytes <= 0) return false;
  const char c = text[0];
  if (c == '>' || c == '|') return true;
  if (list_marker(text, 0, bytes).bytes == bytes || doc_tag_at(text, 0, bytes)) return true;
  if (repeats(text, bytes, '-', 1) || repeats(text, bytes, '=', 1)) return true;
  if (bytes <= 6 && repeats(text, bytes, '#', 1)) return true;
  if (bytes == 2 && c == '.' && text[1] == '.') return true;  // a directive
  return bytes >= 3 && (c == '`' || c == '~') && text[1] == c && text[2] == c;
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
