#include "formatter/word_list.h"

#include <cstring>
#include <utility>

#include "support/byte_class.h"
#include "support/memory.h"

namespace kox {

namespace {

// Longest part of a word that the "too long" message shows, so that the
// whole message fits the message buffer.
constexpr long kReportedWordMax = 146;

bool is_terminator(unsigned char c) {
  return c == '.' || c == '?' || c == '!' || c == ':';
}

}  // namespace

long natural_length(const Word* first, const Word* stop) {
  long n = first->len;
  for (const Word* w = first->next; w != stop; w = w->next) n += gap_before(*w) + w->len;
  return n;
}

bool build_word_list(char* const* first, char* const* end, AffixLengths affixes,
                     const char** suffix_starts, WordList& words, ErrorMessage& message) {
  const long prefix = affixes.prefix;
  const long suffix = affixes.suffix;
  bool first_word_pending = true;
  long number = 0;
  for (char* const* line = first; line != end; ++line) {
    ++number;
    const char* text = *line;
    long n = static_cast<long>(std::strlen(text));
    if (prefix + suffix > n) {
      error_set(message, "Line %ld shorter than <prefix> + <suffix> = %ld + %ld = %ld\n", number,
                prefix, suffix, prefix + suffix);
      return false;
    }
    long body_end = n - suffix;
    suffix_starts[number - 1] = text + body_end;
    long i = prefix;
    while (i < body_end) {
      long start = i;
      while (i < body_end && text[i] == ' ') ++i;
      if (i == body_end) break;
      // The paragraph's first word takes its line's indentation along.
      if (!first_word_pending) start = i;
      while (i < body_end && text[i] != ' ') ++i;
      auto word =
          new_record(Word{text + start, nullptr, nullptr, nullptr, 0, i - start, 0}, message);
      if (word == nullptr) return false;
      words.append(std::move(word));
      first_word_pending = false;
    }
  }
  return true;
}

bool word_is_capitalized(const Word& word) {
  for (long i = 0; i < word.len; ++i) {
    auto c = static_cast<unsigned char>(word.text[i]);
    if (byte_is_alnum(c)) return !byte_is_lower(c);
  }
  return false;
}

bool word_ends_sentence(const Word& word) {
  long i = word.len - 1;
  while (i >= 0) {
    auto c = static_cast<unsigned char>(word.text[i]);
    if (byte_is_alnum(c) || is_terminator(c)) break;
    --i;
  }
  if (i < 0 || !is_terminator(static_cast<unsigned char>(word.text[i]))) return false;
  for (long k = 0; k < i; ++k) {
    if (byte_is_alnum(static_cast<unsigned char>(word.text[k]))) return true;
  }
  return false;
}

void mark_sentence_breaks(WordList& words, bool cap) {
  const Word* p = words.head();
  for (Word* w = words.first(); w != nullptr; p = w, w = w->next) {
    if (word_ends_sentence(*w)) w->flags |= WORD_ENDS_SENTENCE;
    if ((p->flags & WORD_ENDS_SENTENCE) == 0 || !(cap || word_is_capitalized(*w))) continue;
    // One space between them on the same line: the end of p is not its
    // line's end, and w starts right after that one character.
    if (p->text[p->len] != 0 && w->text == p->text + p->len + 1) {
      w->text = p->text;
      w->len += p->len + 1;
      w->flags = static_cast<unsigned char>((w->flags & ~WORD_EXTRA_SPACE) |
                                            (p->flags & WORD_EXTRA_SPACE));
      words.remove(*w->prev);
    } else {
      w->flags |= WORD_EXTRA_SPACE;
    }
  }
}

bool handle_long_words(WordList& words, long body_width, bool Report, ErrorMessage& message) {
  if (Report) {
    for (const Word* w = words.first(); w != nullptr; w = w->next) {
      if (w->len > body_width) {
        long shown = w->len < kReportedWordMax ? w->len : kReportedWordMax;
        error_set(message, "Word too long: %.*s\n", static_cast<int>(shown), w->text);
        return false;
      }
    }
    return true;
  }
  for (Word* w = words.first(); w != nullptr; w = w->next) {
    while (w->len > body_width) {
      const auto extra = static_cast<unsigned char>(w->flags & WORD_EXTRA_SPACE);
      auto piece =
          new_record(Word{w->text, nullptr, nullptr, nullptr, 0, body_width, extra}, message);
      if (piece == nullptr) return false;
      words.insert_before(*w, std::move(piece));
      w->text += body_width;
      w->len -= body_width;
      w->flags &= static_cast<unsigned char>(~WORD_EXTRA_SPACE);
    }
  }
  return true;
}

}  // namespace kox
