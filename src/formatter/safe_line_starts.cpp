#include "formatter/safe_line_starts.h"

#include <string_view>

#include "support/block_markers.h"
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

}  // namespace

// E.g. [-], [12.], [(iv)], [•], [@param], [##], [===], [>quoted],
// [|cell], [```sh], [name:] and [<div>] start blocks; [-x], [1.5], [#1],
// [#######], [\c], [~~] and [a:b] do not.
bool starts_block(const char* text, long bytes) {
  if (bytes <= 0) return false;
  const char c = text[0];
  if (c == '>' || c == '|') return true;
  if (list_marker(text, 0, bytes).bytes == bytes || doc_tag_at(text, 0, bytes)) return true;
  if (repeats(text, bytes, '-', 1) || repeats(text, bytes, '=', 1)) return true;
  if (bytes <= 6 && repeats(text, bytes, '#', 1)) return true;
  if (bytes == 2 && c == '.' && text[1] == '.') return true;  // a directive
  if (entry_word(text, bytes) || block_tag_at(text, 0, bytes)) return true;
  return bytes >= 3 && (c == '`' || c == '~') && text[1] == c && text[2] == c;
}

namespace {

// The paragraph's last word when, as the ending that every line shared,
// it would read as a right border: the paragraph has no suffix and the
// word holds no letter or digit. E.g. [... '^[^#]' |] gives [|]; [... to
// it.] gives nothing. Empty when there is none.
std::string_view border_word(const ParagraphText& paragraph) {
  if (paragraph.affixes.suffix != 0 || paragraph.first == paragraph.end) return {};
  const TextLine& last = paragraph.end[-1];
  long end = last.length;
  while (end > 0 && (last.text[end - 1] == ' ' || last.text[end - 1] == '\r')) --end;
  long start = end;
  while (start > 0 && last.text[start - 1] != ' ') --start;
  for (long i = start; i < end; ++i) {
    const auto c = static_cast<unsigned char>(last.text[i]);
    if (c >= 128 || byte_is_alnum(c)) return {};
  }
  return {last.text + start, static_cast<std::size_t>(end - start)};
}

// Whether a line that ended in the word [text, text + bytes) would read
// otherwise the next time: a backslash ends it (a hard line break), or it
// is the paragraph's border word (the lines would share it as a suffix).
bool ends_badly(const char* text, long bytes, std::string_view border) {
  if (bytes <= 0) return false;
  if (text[bytes - 1] == '\\' && (bytes == 1 || text[bytes - 2] != '\\')) return true;
  return !border.empty() && std::string_view(text, static_cast<std::size_t>(bytes)) == border;
}

}  // namespace

// E.g. body width 12 and the words [see - the 1. list]: [-] joins [see]
// (the run [see -] is 5 wide) and [1.] joins [the] ([the 1.] is 6), so
// the lines can break only before [see], [the] and [list]. Likewise
// [a | b | c |] at width 4: [b] joins [|] and [c] joins [|], so no line
// but the last ends in [|].
bool glue_block_starts(const ParagraphText& paragraph, WordList& words, long body_width,
                       bool keep_words) {
  WordTexts texts(paragraph);
  const std::string_view border = border_word(paragraph);
  bool glued = false;
  bool after_bad_end = false;  // the word before would end its line badly
  long run = 0;                // natural length of the run back to the last free word
  for (std::size_t k = 0; k < words.size(); ++k) {
    Word& w = words[k];
    const long bytes = words.bytes(k);
    const char* text = texts.next(w, bytes);
    const long joined = run + gap_before(w) + w.len;
    // Under k a run wider than the body stands whole on its line, but an
    // entry's name would open no more than a paragraph: it is glued only
    // where the run fits.
    if (k > 0 && (w.flags & WORD_CONTINUES) == 0 && (after_bad_end || starts_block(text, bytes)) &&
        (joined <= body_width || (keep_words && (after_bad_end || !entry_word(text, bytes))))) {
      w.flags |= WORD_GLUED;
      glued = true;
      run = joined;
    } else {
      run = w.len;
    }
    after_bad_end = ends_badly(text, bytes, border);
  }
  return glued;
}

}  // namespace kox
