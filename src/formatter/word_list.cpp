#include "formatter/word_list.h"

#include <limits>

#include "support/byte_class.h"

namespace kox {

namespace {

// Longest part of a word that the "too long" message shows, so that the
// whole message fits the message buffer.
constexpr long kReportedWordMax = 146;

// The most words a paragraph can have: every number below it names a
// word, and the count itself stands for none.
constexpr std::size_t kMostWords = std::numeric_limits<WordIndex>::max() - 1;

bool is_terminator(unsigned char c) {
  return c == '.' || c == '?' || c == '!' || c == ':';
}

// The number of words in [p, end): maximal runs of bytes other than the
// space.
std::size_t count_words(const char* p, const char* end) {
  std::size_t count = 0;
  bool in_word = false;
  for (; p < end; ++p) {
    bool space = *p == ' ';
    if (!space && !in_word) ++count;
    in_word = !space;
  }
  return count;
}

}  // namespace

bool WordList::resize(std::size_t count, ErrorMessage& message) {
  if (count > kMostWords) {
    error_out_of_memory(message);
    return false;
  }
  return words_.resize(count, message);
}

long natural_length(const WordList& words, std::size_t first, std::size_t stop) {
  long n = words[first].len;
  for (std::size_t k = first + 1; k < stop; ++k) n += gap_before(words[k]) + words[k].len;
  return n;
}

WordTexts::WordTexts(const ParagraphText& paragraph)
    : line_(paragraph.first),
      prefix_(paragraph.affixes.prefix),
      suffix_(paragraph.affixes.suffix) {}

const char* WordTexts::next(const Word& word) {
  if ((word.flags & WORD_CONTINUES) == 0) {
    if (first_) {
      // The first line whose body holds a word; the word starts at the
      // body start.
      for (;; ++line_) {
        body_end_ = line_->length - suffix_;
        pos_ = prefix_;
        while (pos_ < body_end_ && line_->text[pos_] == ' ') ++pos_;
        if (pos_ < body_end_) break;
      }
      pos_ = prefix_;
      first_ = false;
    } else {
      for (;;) {
        while (pos_ < body_end_ && line_->text[pos_] == ' ') ++pos_;
        if (pos_ < body_end_) break;
        ++line_;
        pos_ = prefix_;
        body_end_ = line_->length - suffix_;
      }
    }
  }
  const char* text = line_->text + pos_;
  pos_ += word.len;
  return text;
}

bool build_word_list(const ParagraphText& paragraph, WordList& words, ErrorMessage& message) {
  const long prefix = paragraph.affixes.prefix;
  const long suffix = paragraph.affixes.suffix;
  words.clear();
  // Counted first, so that the list is allocated once at its final size.
  const TextLine* stop = paragraph.first;
  std::size_t count = 0;
  for (; stop != paragraph.end && stop->length >= prefix + suffix; ++stop) {
    count += count_words(stop->text + prefix, stop->text + stop->length - suffix);
  }
  if (!words.resize(count, message)) return false;
  Word* out = words.begin();
  bool first_word_pending = true;
  for (const TextLine* line = paragraph.first; line != stop; ++line) {
    const char* p = line->text + prefix;
    const char* const body_end = line->text + line->length - suffix;
    for (;;) {
      const char* start = p;
      while (p < body_end && *p == ' ') ++p;
      if (p == body_end) break;
      // The paragraph's first word takes its line's indentation along.
      if (!first_word_pending) start = p;
      first_word_pending = false;
      while (p < body_end && *p != ' ') ++p;
      *out++ = Word{0, p - start, 0, 0};
    }
  }
  if (stop != paragraph.end) {
    error_set(message, "Line %ld shorter than <prefix> + <suffix> = %ld + %ld = %ld\n",
              static_cast<long>(stop - paragraph.first) + 1, prefix, suffix, prefix + suffix);
    return false;
  }
  return true;
}

bool word_is_capitalized(const char* text, long len) {
  for (long i = 0; i < len; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (byte_is_alnum(c)) return !byte_is_lower(c);
  }
  return false;
}

bool word_ends_sentence(const char* text, long len) {
  long i = len - 1;
  while (i >= 0) {
    auto c = static_cast<unsigned char>(text[i]);
    if (byte_is_alnum(c) || is_terminator(c)) break;
    --i;
  }
  if (i < 0 || !is_terminator(static_cast<unsigned char>(text[i]))) return false;
  for (long k = 0; k < i; ++k) {
    if (byte_is_alnum(static_cast<unsigned char>(text[k]))) return true;
  }
  return false;
}

// The words are compacted in place as joins remove some: `kept` words are
// final, the last of them being p, the word visited before.
void mark_sentence_breaks(const ParagraphText& paragraph, WordList& words, bool cap) {
  WordTexts texts(paragraph);
  std::size_t kept = 0;
  const char* p_text = nullptr;
  const TextLine* p_line = nullptr;
  for (std::size_t k = 0; k < words.size(); ++k) {
    Word w = words[k];
    const char* text = texts.next(w);
    const TextLine* line = texts.line();
    if (word_ends_sentence(text, w.len)) w.flags |= WORD_ENDS_SENTENCE;
    if (kept > 0 && (words[kept - 1].flags & WORD_ENDS_SENTENCE) != 0 &&
        (cap || word_is_capitalized(text, w.len))) {
      Word& p = words[kept - 1];
      // One space between them on the same line: the joined word takes
      // p's text and extra space, and w's sentence end.
      if (line == p_line && text == p_text + p.len + 1) {
        p.len += 1 + w.len;
        p.flags = static_cast<unsigned char>((w.flags & ~WORD_EXTRA_SPACE) |
                                             (p.flags & WORD_EXTRA_SPACE));
        continue;
      }
      w.flags |= WORD_EXTRA_SPACE;
    }
    words[kept++] = w;
    p_text = text;
    p_line = line;
  }
  words.truncate(kept);
}

bool handle_long_words(const ParagraphText& paragraph, WordList& words, long body_width,
                       bool Report, ErrorMessage& message) {
  const std::size_t count = words.size();
  if (Report) {
    WordTexts texts(paragraph);
    for (const Word& w : words) {
      const char* text = texts.next(w);
      if (w.len > body_width) {
        long shown = w.len < kReportedWordMax ? w.len : kReportedWordMax;
        error_set(message, "Word too long: %.*s\n", static_cast<int>(shown), text);
        return false;
      }
    }
    return true;
  }
  std::size_t pieces = count;
  for (const Word& w : words) {
    if (w.len > body_width) pieces += static_cast<std::size_t>((w.len - 1) / body_width);
  }
  if (pieces == count) return true;
  if (!words.resize(pieces, message)) return false;
  // From the back, so that every word is read before its place is taken.
  // A word of n > body_width bytes becomes ceil(n / body_width) pieces: the
  // first takes its extra space, the last its sentence end, and all but
  // the first continue the text before them.
  std::size_t to = pieces;
  for (std::size_t from = count; from-- > 0;) {
    const Word w = words[from];
    if (w.len <= body_width) {
      words[--to] = w;
      continue;
    }
    const long whole = (w.len - 1) / body_width;  // pieces of body_width before the last
    const auto extra = static_cast<unsigned char>(w.flags & WORD_EXTRA_SPACE);
    words[--to] = Word{0, w.len - whole * body_width, 0,
                       static_cast<unsigned char>((w.flags & ~WORD_EXTRA_SPACE) | WORD_CONTINUES)};
    for (long k = whole - 1; k > 0; --k) words[--to] = Word{0, body_width, 0, WORD_CONTINUES};
    words[--to] = Word{0, body_width, 0, extra};
  }
  return true;
}

}  // namespace kox
