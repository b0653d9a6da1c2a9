#include "formatter/safe_line_starts.h"

#include <cstring>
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

namespace block_starts {

// E.g. [-], [12.], [(iv)], [•], [@param], [##], [===], [>quoted],
// [|cell], [```sh] and [<div>] start blocks; [-x], [1.5], [#1],
// [#######], [\c], [~~] and [<b>] do not. Entries ([name:]) are settled
// before.
bool marker_word(const char* text, long bytes) {
  const auto c = static_cast<unsigned char>(text[0]);
  if (text[bytes - 1] == ':' && entry_word(text, bytes)) return true;
  if (byte_is_lower(c)) return bytes == 2 && (text[1] == '.' || text[1] == ')');
  if ((kEdges[c] & kFirst) == 0) return false;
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
    case '<':  // an HTML block element's tag
      return block_tag_at(text, 0, bytes);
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
  // Read from the end, which a letter or digit mostly settles at once.
  long start = end;
  for (; start > 0 && last.text[start - 1] != ' '; --start) {
    const auto c = static_cast<unsigned char>(last.text[start - 1]);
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

// Whether some line of the paragraph holds a backslash, which a word
// that ends a line badly needs. Lines that follow each other in memory
// with one byte between them (a section's lines are stored so, each with
// its terminator) are searched as one: a backslash between them would
// only send the paragraph the slow way.
bool holds_backslash(const ParagraphText& paragraph) {
  if (paragraph.first == paragraph.end) return false;
  const char* from = paragraph.first->text;
  const char* to = from + paragraph.first->length;
  for (const TextLine* line = paragraph.first + 1; line != paragraph.end; ++line) {
    if (line->text == to + 1) {
      to = line->text + line->length;
      continue;
    }
    if (std::memchr(from, '\\', static_cast<std::size_t>(to - from)) != nullptr) return true;
    from = line->text;
    to = from + line->length;
  }
  return std::memchr(from, '\\', static_cast<std::size_t>(to - from)) != nullptr;
}

// Whether the border word stands anywhere in the paragraph before its
// own place at the end, even inside a word: only there could a word like
// it end a line. E.g. [a */ b */] holds it before; [see it */] does not.
bool border_before(const ParagraphText& paragraph, std::string_view border) {
  const auto size = static_cast<long>(border.size());
  for (const TextLine* line = paragraph.first; line != paragraph.end; ++line) {
    const char* p = line->text;
    const char* const end = line->text + line->length;
    const char* const stop = line + 1 == paragraph.end ? border.data() : end;
    while (p < stop && (p = static_cast<const char*>(std::memchr(
                            p, border[0], static_cast<std::size_t>(stop - p)))) != nullptr) {
      if (end - p >= size && std::memcmp(p, border.data(), border.size()) == 0) return true;
      ++p;
    }
  }
  return false;
}

// The texts of the words, handed out in order but only where asked: the
// words skipped on the way are stepped over without a look.
class LazyTexts {
 public:
  LazyTexts(const ParagraphText& paragraph, const WordList& words)
      : texts_(paragraph), words_(words) {}
  const char* at(std::size_t k) {
    for (; next_ < k; ++next_) texts_.next(words_[next_], words_.bytes(next_));
    ++next_;
    return texts_.next(words_[k], words_.bytes(k));
  }

 private:
  WordTexts texts_;
  const WordList& words_;
  std::size_t next_ = 0;  // the word whose text comes next
};

}  // namespace

// E.g. body width 12 and the words [see - the 1. list]: [-] joins [see]
// (the run [see -] is 5 wide) and [1.] joins [the] ([the 1.] is 6), so
// the lines can break only before [see], [the] and [list]. Likewise
// [a | b | c |] at width 4: [b] joins [|] and [c] joins [|], so no line
// but the last ends in [|]. Most paragraphs hold no backslash and end in
// a word with a letter: then no line can end badly, and only the words
// marked as they were made, if any, are looked at, their texts read only
// where an entry's name decides.
bool glue_block_starts(const ParagraphText& paragraph, WordList& words, long body_width,
                       bool keep_words) {
  const std::string_view border = border_word(paragraph);
  const bool bad_ends =
      (!border.empty() && border_before(paragraph, border)) || holds_backslash(paragraph);
  if (!bad_ends && !words.block_starts()) return false;
  LazyTexts texts(paragraph, words);
  bool glued = false;
  bool after_bad_end = false;  // the word before would end its line badly
  long run = 0;                // natural length of the run back to the last free word
  const std::size_t count = words.size();
  for (std::size_t k = 0; k < count; ++k) {
    Word& w = words[k];
    if (!bad_ends && (w.flags & WORD_STARTS_BLOCK) == 0) {
      // Free words up to the next marked one, of which only the last
      // counts for the run.
      while (k + 1 < count && (words[k + 1].flags & WORD_STARTS_BLOCK) == 0) ++k;
      run = words[k].len;
      continue;
    }
    const long bytes = words.bytes(k);
    const char* text = bad_ends ? texts.at(k) : nullptr;
    const long joined = run + gap_before(w) + w.len;
    // Under k a run wider than the body stands whole on its line, but an
    // entry's name would open no more than a paragraph: it is glued only
    // where the run fits.
    auto entry_name = [&] {
      if (text == nullptr) text = texts.at(k);
      return entry_word(text, bytes);
    };
    if (k > 0 && (after_bad_end || (w.flags & WORD_STARTS_BLOCK) != 0) &&
        (joined <= body_width || (keep_words && (after_bad_end || !entry_name())))) {
      w.flags |= WORD_GLUED;
      glued = true;
      run = joined;
    } else {
      run = w.len;
    }
    after_bad_end = bad_ends && ends_badly(text, bytes, border);
  }
  return glued;
}

}  // namespace kox
