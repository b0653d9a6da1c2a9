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

namespace block_starts {

// E.g. [-], [12.], [(iv)], [•], [@param], [##], [===], [>quoted],
// [|cell] and [```sh] start blocks; [-x], [1.5], [#1], [#######], [\c]
// and [~~] do not.
bool marker_word(const char* text, long bytes) {
  const auto c = static_cast<unsigned char>(text[0]);
  switch (c) {
    case '>':
    case '|':
      return true;
    case '-':  // a bullet, or a run of [-]
    case '=':
      return repeats(text, bytes, static_cast<char>(c), 1);
    case '*':
    case '+':
      return bytes == 1;
    case '#':
      return bytes <= 6 && repeats(text, bytes, '#', 1);
    case '.':  // a directive
      return bytes == 2 && text[1] == '.';
    case '`':
    case '~':
      return bytes >= 3 && text[1] == text[0] && text[2] == text[0];
    case '@':
    case '\\':
    case ':':
      return doc_tag_at(text, 0, bytes);
    case 0xE2:  // [•]
      return bytes == 3 && list_marker(text, 0, bytes).bytes == 3;
    default:
      // The other markers (numbers, ordinals) end in [.] or [)].
      return (text[bytes - 1] == '.' || text[bytes - 1] == ')') &&
             list_marker(text, 0, bytes).bytes == bytes;
  }
}

}  // namespace block_starts

void mark_block_starts(const ParagraphText& paragraph, WordList& words) {
  WordTexts texts(paragraph);
  for (std::size_t k = 0; k < words.size(); ++k) {
    Word& w = words[k];
    const long bytes = words.bytes(k);
    const char* text = texts.next(w, bytes);
    const bool starts = (w.flags & WORD_CONTINUES) == 0 && starts_block(text, bytes);
    w.flags = static_cast<unsigned char>(starts ? w.flags | WORD_STARTS_BLOCK
                                                : w.flags & ~WORD_STARTS_BLOCK);
  }
}

// E.g. body width 12 and the words [see - the 1. list]: [-] joins [see]
// (the run [see -] is 5 wide) and [1.] joins [the] ([the 1.] is 6), so
// the lines can break only before [see], [the] and [list].
bool glue_block_starts(WordList& words, long body_width, bool keep_words) {
  bool glued = false;
  long run = 0;  // natural length of the run back to the last free word
  for (std::size_t k = 0; k < words.size(); ++k) {
    Word& w = words[k];
    const long joined = run + gap_before(w) + w.len;
    if (k > 0 && (w.flags & WORD_STARTS_BLOCK) != 0 && (keep_words || joined <= body_width)) {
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
