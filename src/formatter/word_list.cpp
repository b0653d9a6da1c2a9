#include "formatter/word_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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

// Up to this many words (a quarter of a megabyte of records) the bound on
// a paragraph's words is reserved without counting them.
constexpr std::size_t kCountAbove = 10000;

Word new_word(long len, unsigned flags, unsigned char skip) {
  return Word{0, len, 0, static_cast<unsigned char>(flags), skip, 0};
}

// The skip of a word that starts at `start`, the word before it in the
// same line ending at `end`.
unsigned char skip_between(const char* end, const char* start) {
  return start - end < kSkipUnknown ? static_cast<unsigned char>(start - end) : kSkipUnknown;
}

constexpr bool is_terminator(unsigned char c) {
  return c == '.' || c == '?' || c == '!' || c == ':';
}

// Words are maximal runs of bytes other than the space. They are found
// eight bytes at a time, as a mask of the bytes that are not spaces, so
// that finding a word costs no branch per byte.
constexpr bool kEightAtATime = std::endian::native == std::endian::little;
constexpr std::uint64_t kSpaces = 0x2020202020202020;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;

// The last bytes of a body, from p to `end`, fewer than eight, as
// load_chunk() gives them.
std::uint64_t load_tail(const char* start, const char* p, const char* end) {
  const auto left = static_cast<std::size_t>(end - p);
  std::uint64_t x = kSpaces;
  if (end - start >= 8) {
    // The last eight bytes, moved down so that p's byte comes first; the
    // bytes before p were looked at already.
    std::memcpy(&x, end - 8, 8);
    return x >> (8 * (8 - left)) | kSpaces << (8 * left);
  }
  std::memcpy(&x, p, left);
  return x;
}

// The eight bytes at p, the first in the lowest byte; those at or past
// `end` read as spaces. Nothing before `start` or from `end` on is read.
inline std::uint64_t load_chunk(const char* start, const char* p, const char* end) {
  if (end - p < 8) return load_tail(start, p, end);
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

// The high bit of each byte of x that is not a space. A byte y of
// x ^ kSpaces is zero exactly for a space; (y & 0x7F) + 0x7F carries into
// the high bit exactly when the low seven bits are not all zero, never
// beyond the byte. E.g. for the bytes [a b] (0x61, 0x20, 0x62 and spaces
// after) the result has bits 7 and 23 set.
std::uint64_t non_spaces(std::uint64_t x) {
  const std::uint64_t y = x ^ kSpaces;
  return (((y & kLow7) + kLow7) | y) & ~kLow7;
}

// The number of high bits set in x, which has no other bits set: moved
// down to 0 or 1 per byte, the bytes are summed into the top byte by the
// multiplication (without a population count instruction, which not
// every processor has).
std::size_t count_high_bits(std::uint64_t x) {
  return static_cast<std::size_t>(((x >> 7) * 0x0101010101010101) >> 56);
}

// The number of words in [p, end): the non-space bytes whose byte before
// is a space (or the start).
std::size_t count_words(const char* p, const char* end) {
  std::size_t count = 0;
  if constexpr (kEightAtATime) {
    std::uint64_t before = 0;  // bit 7: the byte before the chunk is not a space
    for (const char* chunk = p; chunk < end; chunk += 8) {
      const std::uint64_t word_bytes = non_spaces(load_chunk(p, chunk, end));
      count += count_high_bits(word_bytes & ~((word_bytes << 8) | before));
      before = word_bytes >> 56;
    }
    return count;
  }
  bool in_word = false;
  for (; p < end; ++p) {
    bool space = *p == ' ';
    if (!space && !in_word) ++count;
    in_word = !space;
  }
  return count;
}

// The first byte at or after p that is a space (looking_for_space) or
// is not one, or `end` when there is none before it. [start, end) is the
// body that p lies in.
inline const char* find_change(const char* start, const char* p, const char* end,
                               bool looking_for_space) {
  for (; p < end; p += 8) {
    std::uint64_t found = non_spaces(load_chunk(start, p, end));
    if (looking_for_space) found = ~found & ~kLow7;
    // A byte past `end` reads as a space, so a space is always found
    // before p + 8 when fewer than eight bytes are left.
    if (found != 0) return p + std::countr_zero(found) / 8;
  }
  return end;
}

// Calls found(start, stop) for each word in [p, end), in order: from the
// end of a word, the next byte that is not a space starts the next word,
// and from there the next space (or the end) ends it. Both are found eight
// bytes at a time, from masks of the spaces, so that a word shorter than
// eight bytes costs two steps, whatever its bytes, and a branch per byte
// is never taken.
// E.g. in [ab  c] the word [ab] starts at 0 and ends at the space at 2;
// from there the next non-space is at 4, and the word [c] ends at the end.
template <class Found>
void split_words(const char* p, const char* end, Found&& found) {
  if constexpr (kEightAtATime) {
    const char* const start = p;
    for (;;) {
      const char* word = find_change(start, p, end, false);
      if (word == end) return;
      p = find_change(start, word, end, true);
      found(word, p);
    }
  }
  const char* start = nullptr;  // of the word being read
  for (; p < end; ++p) {
    if (*p != ' ') {
      if (start == nullptr) start = p;
    } else if (start != nullptr) {
      found(start, p);
      start = nullptr;
    }
  }
  if (start != nullptr) found(start, end);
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

const char* WordTexts::next_scanned(const Word& word) {
  if (first_) {
    // The first line whose body holds a word; the word starts at the body
    // start.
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
  const char* text = line_->text + pos_;
  pos_ += word.len;
  return text;
}

bool build_word_list(const ParagraphText& paragraph, WordList& words, ErrorMessage& message) {
  const long prefix = paragraph.affixes.prefix;
  const long suffix = paragraph.affixes.suffix;
  words.clear();
  // Room for the words: a line's body of n bytes holds at most (n + 1) / 2
  // words. Where that bound is small it is reserved as it is; otherwise
  // the words are counted first, so that a large paragraph's words are
  // allocated once, at their exact number.
  const TextLine* stop = paragraph.first;
  std::size_t most = 0;
  for (; stop != paragraph.end && stop->length >= prefix + suffix; ++stop) {
    most += static_cast<std::size_t>(stop->length - prefix - suffix + 1) / 2;
  }
  if (most > kCountAbove) {
    most = 0;
    for (const TextLine* line = paragraph.first; line != stop; ++line) {
      most += count_words(line->text + prefix, line->text + line->length - suffix);
    }
  }
  if (!words.resize(most, message)) return false;
  Word* out = words.begin();
  const TextLine* line = paragraph.first;
  // The paragraph's first word takes its line's indentation along: it
  // starts at its line's body start.
  long longest = 0;
  for (; line != stop && out == words.begin(); ++line) {
    const char* body = line->text + prefix;
    const char* before = nullptr;  // end of the word before, in this line
    split_words(body, line->text + line->length - suffix, [&](const char* start, const char* end) {
      if (out == words.begin()) {
        *out++ = new_word(end - body, 0, kSkipUnknown);
      } else {
        *out++ = new_word(end - start, 0, skip_between(before, start));
      }
      longest = std::max(longest, out[-1].len);
      before = end;
    });
  }
  for (; line != stop; ++line) {
    const char* before = nullptr;
    split_words(line->text + prefix, line->text + line->length - suffix,
                [&out, &before, &longest](const char* start, const char* end) {
                  const unsigned char skip =
                      before == nullptr ? kSkipUnknown : skip_between(before, start);
                  *out++ = new_word(end - start, 0, skip);
                  longest = std::max(longest, end - start);
                  before = end;
                });
  }
  words.truncate(static_cast<std::size_t>(out - words.begin()));
  words.set_longest(longest);
  if (stop != paragraph.end) {
    error_set(message, "Line %ld shorter than <prefix> + <suffix> = %ld + %ld = %ld\n",
              static_cast<long>(stop - paragraph.first) + 1, prefix, suffix, prefix + suffix);
    return false;
  }
  return true;
}

namespace {

// What the sentence tests look for in a byte: a letter or digit, one of
// the four terminators, or neither.
enum : unsigned char { kOther, kLetterOrDigit, kLower, kTerminator };

constexpr std::array<unsigned char, 256> make_sentence_classes() {
  std::array<unsigned char, 256> classes{};
  for (unsigned c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    if (byte_is_lower(b)) {
      classes[c] = kLower;
    } else if (byte_is_alnum(b)) {
      classes[c] = kLetterOrDigit;
    } else if (is_terminator(b)) {
      classes[c] = kTerminator;
    }
  }
  return classes;
}

constexpr std::array<unsigned char, 256> kSentenceClasses = make_sentence_classes();

unsigned char sentence_class(char c) {
  return kSentenceClasses[static_cast<unsigned char>(c)];
}

bool is_letter_or_digit(unsigned char sentence_class) {
  return sentence_class == kLetterOrDigit || sentence_class == kLower;
}

}  // namespace

bool word_is_capitalized(const char* text, long len) {
  for (long i = 0; i < len; ++i) {
    const unsigned char c = sentence_class(text[i]);
    if (is_letter_or_digit(c)) return c != kLower;
  }
  return false;
}

// Mostly the last byte is a letter or digit, and the answer is no at once.
bool word_ends_sentence(const char* text, long len) {
  long i = len - 1;
  while (i >= 0 && sentence_class(text[i]) == kOther) --i;
  if (i < 0 || sentence_class(text[i]) != kTerminator) return false;
  for (long k = 0; k < i; ++k) {
    if (is_letter_or_digit(sentence_class(text[k]))) return true;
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
    const Word& w = words[k];
    const char* text = texts.next(w);
    const TextLine* line = texts.line();
    unsigned flags = w.flags;
    // Most words end in a letter or digit, and so end no sentence.
    if (!is_letter_or_digit(sentence_class(text[w.len - 1])) && word_ends_sentence(text, w.len)) {
      flags |= WORD_ENDS_SENTENCE;
    }
    if (kept > 0 && (words[kept - 1].flags & WORD_ENDS_SENTENCE) != 0 &&
        (cap || word_is_capitalized(text, w.len))) {
      Word& p = words[kept - 1];
      // One space between them on the same line: the joined word takes
      // p's text and extra space, and w's sentence end.
      if (line == p_line && text == p_text + p.len + 1) {
        p.len += 1 + w.len;
        words.note_length(p.len);
        p.flags =
            static_cast<unsigned char>((flags & ~WORD_EXTRA_SPACE) | (p.flags & WORD_EXTRA_SPACE));
        continue;
      }
      flags |= WORD_EXTRA_SPACE;
    }
    // Until a join, the words stay where they are.
    if (kept != k) words[kept] = w;
    words[kept++].flags = static_cast<unsigned char>(flags);
    p_text = text;
    p_line = line;
  }
  words.truncate(kept);
}

bool handle_long_words(const ParagraphText& paragraph, WordList& words, long body_width,
                       bool Report, ErrorMessage& message) {
  const std::size_t count = words.size();
  if (words.longest() <= body_width) return true;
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
    words[--to] =
        new_word(w.len - whole * body_width, (w.flags & ~WORD_EXTRA_SPACE) | WORD_CONTINUES, 0);
    for (long k = whole - 1; k > 0; --k) words[--to] = new_word(body_width, WORD_CONTINUES, 0);
    words[--to] = new_word(body_width, extra, w.skip);
  }
  words.set_longest(body_width);
  return true;
}

}  // namespace kox
