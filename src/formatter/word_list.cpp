#include "formatter/word_list.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "formatter/safe_line_starts.h"
#include "formatter/word_scanner.h"
#include "support/byte_class.h"
#include "support/unicode_properties.h"
#include "support/utf8.h"

namespace kox {

namespace {

// Longest part of a word that the "too long" message shows: all that fits
// after the message's fixed text.
constexpr long kReportedWordMax = error_room_after("Word too long: ");

// The most words a paragraph can have: every number below it names a
// word, and the count itself stands for none.
constexpr std::size_t kMostWords = std::numeric_limits<WordIndex>::max() - 1;

// Up to this many words (a quarter of a megabyte of records) the bound on
// a paragraph's words is reserved without counting them.
constexpr std::size_t kCountAbove = 10000;

Word new_word(long len, unsigned flags, unsigned char skip) {
  return Word{0, static_cast<std::int32_t>(len), 0, static_cast<unsigned char>(flags), skip, 0};
}

// The skip of a word that starts at `start`, the word before it in the
// same line ending at `end`.
unsigned char skip_between(const char* end, const char* start) {
  return start - end < kSkipUnknown ? static_cast<unsigned char>(start - end) : kSkipUnknown;
}

constexpr bool is_terminator(unsigned char c) {
  return c == '.' || c == '?' || c == '!' || c == ':';
}

}  // namespace

bool WordList::resize(std::size_t count, ErrorMessage& message) {
  if (count > kMostWords) {
    error_out_of_memory(message);
    return false;
  }
  const std::size_t before = words_.size();
  if (!words_.resize(count, message)) return false;
  if (has_bytes_ && !bytes_.resize(count, message)) {
    words_.truncate(before);
    return false;
  }
  return true;
}

bool WordList::reserve(std::size_t count, ErrorMessage& message) {
  if (count > kMostWords) count = kMostWords;
  return words_.reserve(count, message) && (!has_bytes_ || bytes_.reserve(count, message));
}

long natural_length(const WordList& words, std::size_t first, std::size_t stop) {
  long n = words[first].len;
  for (std::size_t k = first + 1; k < stop; ++k) n += gap_before(words[k]) + words[k].len;
  return n;
}

WordTexts::WordTexts(const ParagraphText& paragraph)
    : paragraph_(paragraph), line_(paragraph.first) {}

void WordTexts::enter_line() {
  pos_ = body_start(paragraph_, *line_);
  body_end_ = body_end(paragraph_, *line_);
}

const char* WordTexts::next_scanned(long bytes) {
  if (first_) {
    // The first line whose body holds a word; the word starts at the body
    // start.
    for (;; ++line_) {
      enter_line();
      const char* body_end = line_->text + body_end_;
      if (skip_separators(line_->text + pos_, body_end) != body_end) break;
    }
    first_ = false;
  } else {
    for (;;) {
      pos_ = skip_separators(line_->text + pos_, line_->text + body_end_) - line_->text;
      if (pos_ < body_end_) break;
      ++line_;
      enter_line();
    }
  }
  const char* text = line_->text + pos_;
  pos_ += bytes;
  return text;
}

namespace {

// What the sentence tests look for in a character: a letter or digit,
// one of the four terminators, or neither.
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

// The sentence class of a byte taken as a character of its own.
unsigned char sentence_class(char c) {
  return kSentenceClasses[static_cast<unsigned char>(c)];
}

// The sentence class of the character at `pos`, by its base: an ASCII
// byte by the table; beyond ASCII, a letter or digit by the stepper's
// class (none in the byte mode, the Unicode class in the UTF-8 mode, where
// a letter without case counts as lower case). The terminators are ASCII.
template <class Stepper>
unsigned char sentence_class(const char* pos, const char* end) {
  if (static_cast<unsigned char>(*pos) < 0x80) return sentence_class(*pos);
  switch (Stepper::letter_class(pos, end)) {
    case CharClass::lower:
      return kLower;
    case CharClass::upper:
    case CharClass::digit:
      return kLetterOrDigit;
    case CharClass::none:
      break;
  }
  return kOther;
}

bool is_letter_or_digit(unsigned char sentence_class) {
  return sentence_class == kLetterOrDigit || sentence_class == kLower;
}

}  // namespace

// The first letter or digit decides. E.g. "(Yes" is capitalized, "2nd"
// is (a digit counts as upper case), "x-Ray" is not; in the UTF-8 mode
// "“Ölmann" is ("Ö" is an upper-case letter) and "東京" is not (東 is a
// letter without case).
template <class Stepper>
bool word_is_capitalized(const char* text, long bytes) {
  const char* end = text + bytes;
  for (const char* p = text; p < end; p += Stepper::step(p, end).length) {
    const unsigned char c = sentence_class<Stepper>(p, end);
    if (is_letter_or_digit(c)) return c != kLower;
  }
  return false;
}

// From the back, the last character that is a letter, digit or
// terminator must be a terminator, and a letter or digit must come before
// it. Mostly the last character is a letter and the answer is no at once.
// E.g. "end." and "(2)." end a sentence, "...", "." and "end.)x" do not;
// in the UTF-8 mode "東." does (東 is a letter), "." U+0301 counts as
// ".", and "。" is no terminator.
template <class Stepper>
bool word_ends_sentence(const char* text, long bytes) {
  const char* end = text + bytes;
  const char* last = end;  // the last character of a class, once found
  unsigned char c = kOther;
  do {
    if (last == text) return false;
    last -= Stepper::step_back(text, last);
    c = sentence_class<Stepper>(last, end);
  } while (c == kOther);
  if (c != kTerminator) return false;
  for (const char* p = text; p < last; p += Stepper::step(p, end).length) {
    if (is_letter_or_digit(sentence_class<Stepper>(p, end))) return true;
  }
  return false;
}

template bool word_is_capitalized<ByteStepper>(const char*, long);
template bool word_is_capitalized<Utf8Stepper>(const char*, long);
template bool word_ends_sentence<ByteStepper>(const char*, long);
template bool word_ends_sentence<Utf8Stepper>(const char*, long);

namespace {

// Whether `line` holds at least `count` characters, so that its prefix
// and suffix do not overlap.
template <class Stepper>
bool holds(const TextLine& line, long count) {
  if (line.length < count) return false;  // never more characters than bytes
  if (count == 0) return true;
  return leading_chars<Stepper>(line.text, line.text + line.length, count).characters == count;
}

// Cuts the bodies of the lines [first, stop) into words at `out`, which
// has room for them; returns the end of the words made. With kColumns (the
// UTF-8 mode, on text with multi-byte characters) a word's length is its
// columns and its bytes go to `bytes`. The paragraph's first word
// takes its line's indentation along: it starts at its line's body start.
//
// With kSentences, sentence breaks are guessed as the words are made,
// while each word's text is at hand: a word that ends a sentence is
// marked; the word after it, when capitalized (or any under `cap`), joins
// it if one space stands between them on the same line (a skip of 1), and
// otherwise gets an extra space. The joined word takes the text and extra
// space of the first and the sentence end of the second, so joins chain.
// E.g. [A. B. Cole] makes the one word [A. B. Cole]; [ends.  Next] makes
// [ends.], marked, and [Next] with an extra space.
//
// With kBlockStarts, a word whose text would start a block is marked, a
// joined word for its whole text: [a.] is marked, [a. Next] is not; and
// `marked` is set when any word was.
template <bool kColumns, bool kSentences, bool kBlockStarts>
Word* split_lines(const ParagraphText& paragraph, const TextLine* stop, Word* const words,
                  std::int32_t* const bytes, long& longest_made, bool& marked) {
  Word* out = words;
  // A local, which the stores of the words cannot change as far as the
  // compiler can tell, so that it stays in a register.
  long longest = longest_made;
  // Adds the word [start, end), `skip` spaces after the word before;
  // unless `beyond`, it is ASCII text, a column per byte.
  auto add = [&](const char* start, const char* end, unsigned char skip, bool beyond) {
    long len = end - start;
    if constexpr (kColumns) {
      if (beyond) len = static_cast<long>(measure_columns(start, end));
    }
    unsigned flags = 0;
    if constexpr (kSentences) {
      // Only text with multi-byte characters has more bytes than columns.
      const bool characters = kColumns && end - start != len;
      const long size = end - start;
      // Most words end in a letter or digit, and so end no sentence.
      if (!is_letter_or_digit(sentence_class(end[-1])) &&
          (characters ? word_ends_sentence<Utf8Stepper>(start, size)
                      : word_ends_sentence<ByteStepper>(start, size))) {
        flags = WORD_ENDS_SENTENCE;
      }
      if (out != words && (out[-1].flags & WORD_ENDS_SENTENCE) != 0 &&
          (paragraph.cap || (characters ? word_is_capitalized<Utf8Stepper>(start, size)
                                        : word_is_capitalized<ByteStepper>(start, size)))) {
        if (skip == 1) {
          Word& p = out[-1];
          const long before = kColumns ? bytes[out - words - 1] : p.len;
          p.len += 1 + len;
          if (kColumns) bytes[out - words - 1] += static_cast<std::int32_t>(1 + size);
          p.flags = static_cast<unsigned char>(flags | (p.flags & WORD_EXTRA_SPACE));
          if (kBlockStarts && starts_block(start - 1 - before, before + 1 + size)) {
            p.flags |= WORD_STARTS_BLOCK;
            marked = true;
          }
          longest = std::max<long>(longest, p.len);
          return;
        }
        flags |= WORD_EXTRA_SPACE;
      }
    }
    if (kBlockStarts && starts_block(start, end - start)) {
      flags |= WORD_STARTS_BLOCK;
      marked = true;
    }
    *out++ = new_word(len, flags, skip);
    if (kColumns) bytes[out - words - 1] = static_cast<std::int32_t>(end - start);
    longest = std::max(longest, len);
  };
  const TextLine* line = paragraph.first;
  for (; line != stop && out == words; ++line) {
    const char* body = line->text + body_start(paragraph, *line);
    const char* before = nullptr;  // end of the word before, in this line
    split_words<kColumns>(body, line->text + body_end(paragraph, *line),
                          [&](const char* start, const char* end, bool beyond) {
                            // The indentation that the first word takes
                            // along is spaces.
                            if (out == words) {
                              add(body, end, kSkipUnknown, beyond);
                            } else {
                              add(start, end, skip_between(before, start), beyond);
                            }
                            before = end;
                          });
  }
  for (; line != stop; ++line) {
    const char* before = nullptr;
    split_words<kColumns>(
        line->text + body_start(paragraph, *line), line->text + body_end(paragraph, *line),
        [&](const char* start, const char* end, bool beyond) {
          add(start, end, before == nullptr ? kSkipUnknown : skip_between(before, start), beyond);
          before = end;
        });
  }
  longest_made = longest;
  return out;
}

// For a large paragraph: counts the words of the lines before `stop`
// into `most`, and reserves room for them and for the pieces that cutting
// long words may add. Cutting a word of L bytes to a body w wide adds at
// most (L - 1) / w pieces, so the bodies' bytes over w bound the pieces
// added; with byte lengths kept, a piece and the first character of the
// next take more than w bytes together, which bounds them by twice the
// bytes over w + 1. Reserved now, that room is never touched unless pieces
// fill it, and the words need not move to a larger array, which for a
// moment would hold them twice. E.g. 100 words of 9 bytes, cut to 4: 200
// pieces added, within 999 / 4 (the spaces count too). Kept out of line:
// the paragraphs it serves are few and long.
[[gnu::noinline]] bool count_large(const ParagraphText& paragraph, const TextLine* stop,
                                   bool multi_byte, WordList& words, std::size_t& most,
                                   ErrorMessage& message) {
  most = 0;
  std::size_t body_bytes = 0;
  for (const TextLine* line = paragraph.first; line != stop; ++line) {
    const char* body = line->text + body_start(paragraph, *line);
    const char* end = line->text + body_end(paragraph, *line);
    most += count_words(body, end);
    body_bytes += static_cast<std::size_t>(end - body);
  }
  if (words.cut_width() <= 0) return true;
  words.keep_bytes(multi_byte);
  const auto width = static_cast<std::size_t>(words.cut_width());
  const std::size_t pieces = multi_byte ? 2 * body_bytes / (width + 1) : body_bytes / width;
  return words.reserve(most + pieces, message);
}

// split_lines() with the modes of the paragraph.
template <bool kBlockStarts>
Word* split_lines(const ParagraphText& paragraph, const TextLine* stop, Word* const words,
                  std::int32_t* const bytes, long& longest, bool& marked, bool multi_byte) {
  if (multi_byte) {
    return paragraph.guess ? split_lines<true, true, kBlockStarts>(paragraph, stop, words, bytes,
                                                                   longest, marked)
                           : split_lines<true, false, kBlockStarts>(paragraph, stop, words, bytes,
                                                                    longest, marked);
  }
  return paragraph.guess ? split_lines<false, true, kBlockStarts>(paragraph, stop, words, bytes,
                                                                  longest, marked)
                         : split_lines<false, false, kBlockStarts>(paragraph, stop, words, bytes,
                                                                   longest, marked);
}

}  // namespace

bool build_word_list(const ParagraphText& paragraph, WordList& words, ErrorMessage& message) {
  const long suffix = paragraph.affixes.suffix;
  const bool utf8 = paragraph.utf8;
  words.clear();
  // Room for the words: a line's body of n bytes holds at most (n + 1) / 2
  // words. Where that bound is small it is reserved as it is; otherwise
  // the words are counted first, so that a large paragraph's words are
  // allocated once, at their exact number, with room for the pieces that
  // cutting long words may add (count_large).
  const TextLine* stop = paragraph.first;
  std::size_t most = 0;
  bool multi_byte = false;
  for (; stop != paragraph.end &&
         (utf8 ? holds<Utf8Stepper>(*stop, line_prefix(paragraph, *stop) + suffix)
               : holds<ByteStepper>(*stop, line_prefix(paragraph, *stop) + suffix));
       ++stop) {
    if (!utf8) {
      most +=
          static_cast<std::size_t>(stop->length - line_prefix(paragraph, *stop) - suffix + 1) / 2;
      continue;
    }
    const long start = body_start(paragraph, *stop);
    const long end = body_end(paragraph, *stop);
    most += static_cast<std::size_t>(end - start + 1) / 2;
    multi_byte = multi_byte || !is_ascii(stop->text + start, stop->text + end);
  }
  if (most > kCountAbove && !count_large(paragraph, stop, multi_byte, words, most, message)) {
    return false;
  }
  words.keep_bytes(multi_byte);
  if (!words.resize(most, message)) return false;
  long longest = 0;
  bool marked = false;
  std::int32_t* const bytes = multi_byte ? words.byte_lengths() : nullptr;
  Word* const begin = words.begin();
  const Word* made = nullptr;
  // A paragraph of ASCII text alone takes the byte code under u as well:
  // every character of it is one byte, one column wide.
  if (paragraph.block_starts) {
    made = split_lines<true>(paragraph, stop, begin, bytes, longest, marked, multi_byte);
  } else {
    made = split_lines<false>(paragraph, stop, begin, bytes, longest, marked, multi_byte);
  }
  words.truncate(static_cast<std::size_t>(made - words.begin()));
  words.set_longest(longest);
  words.set_block_starts(marked);
  if (stop != paragraph.end) {
    const long line_pre = line_prefix(paragraph, *stop);
    error_set(message, "Line %ld shorter than <prefix> + <suffix> = %ld + %ld = %ld\n",
              static_cast<long>(stop - paragraph.first) + 1, line_pre, suffix, line_pre + suffix);
    return false;
  }
  return true;
}

namespace {

// Of a word's text [p, end), `columns` wide, the next piece for a body
// `body_width` wide: all of it when it fits, else as many whole characters
// as fit, or the first character alone when that is wider. E.g. at width
// 3, [ab漢c] (5 columns) gives [ab] (漢 would make 4), then [漢c] fits.
struct Piece {
  long bytes;
  long columns;
};

Piece next_piece(const char* p, const char* end, long columns, long body_width) {
  if (columns <= body_width) return {end - p, columns};
  const CharStep first = char_step(p, end);
  Piece piece{static_cast<long>(first.length), first.width};
  if (first.width > body_width) return piece;
  while (p + piece.bytes < end) {
    const CharStep step = char_step(p + piece.bytes, end);
    if (piece.columns + step.width > body_width) break;
    piece.bytes += static_cast<long>(step.length);
    piece.columns += step.width;
  }
  return piece;
}

long count_pieces(const char* text, long bytes, long columns, long body_width) {
  long count = 0;
  for (const char* p = text; p < text + bytes; ++count) {
    const Piece piece = next_piece(p, text + bytes, columns, body_width);
    p += piece.bytes;
    columns -= piece.columns;
  }
  return count;
}

// handle_long_words() for words whose bytes are kept apart: the pieces
// are found on the text, so the words are moved to the back of the grown
// list first and cut from the front, reading each word before its place
// is taken (the pieces before a word never reach its new place).
bool cut_long_words_by_characters(const ParagraphText& paragraph, WordList& words, long body_width,
                                  ErrorMessage& message) {
  const std::size_t count = words.size();
  std::size_t pieces = 0;
  {
    WordTexts texts(paragraph);
    for (std::size_t k = 0; k < count; ++k) {
      const Word& w = words[k];
      const long bytes = words.bytes(k);
      const char* text = texts.next(w, bytes);
      pieces += w.len <= body_width
                    ? 1
                    : static_cast<std::size_t>(count_pieces(text, bytes, w.len, body_width));
    }
  }
  if (!words.resize(pieces, message)) return false;
  Word* const all = words.begin();
  std::int32_t* const byte_lengths = words.byte_lengths();
  const std::size_t shift = pieces - count;
  std::memmove(all + shift, all, count * sizeof(Word));
  std::memmove(byte_lengths + shift, byte_lengths, count * sizeof(std::int32_t));
  WordTexts texts(paragraph);
  std::size_t to = 0;
  for (std::size_t from = shift; from < pieces; ++from) {
    const Word w = all[from];
    const long bytes = byte_lengths[from];
    const char* text = texts.next(w, bytes);
    if (w.len <= body_width) {
      all[to] = w;
      byte_lengths[to++] = static_cast<std::int32_t>(bytes);
      continue;
    }
    // The first piece takes the word's extra space, the last its sentence
    // end, and all but the first continue the text before them.
    const char* end = text + bytes;
    long columns = w.len;
    for (const char* p = text; p < end;) {
      const Piece piece = next_piece(p, end, columns, body_width);
      const bool first = p == text;
      const bool last = p + piece.bytes == end;
      unsigned flags = first ? (w.flags & WORD_EXTRA_SPACE) : WORD_CONTINUES;
      if (last) flags |= w.flags & ~WORD_EXTRA_SPACE;
      long len = piece.columns;
      if (len > body_width) {
        len = body_width;
        flags |= WORD_WIDER;
      }
      all[to] = new_word(len, flags, first ? w.skip : 0);
      byte_lengths[to++] = static_cast<std::int32_t>(piece.bytes);
      p += piece.bytes;
      columns -= piece.columns;
    }
  }
  words.set_longest(body_width);
  return true;
}

// The most of a word's `bytes` at `text`, up to `limit`, that ends with a
// whole character.
long whole_characters_within(const char* text, long bytes, long limit) {
  const char* end = text + bytes;
  long shown = 0;
  while (shown < bytes) {
    const auto step = static_cast<long>(char_step(text + shown, end).length);
    if (shown + step > limit) break;
    shown += step;
  }
  return shown;
}

}  // namespace

bool handle_long_words(const ParagraphText& paragraph, WordList& words, long body_width,
                       bool Report, ErrorMessage& message) {
  const std::size_t count = words.size();
  if (words.longest() <= body_width) return true;
  if (Report) {
    WordTexts texts(paragraph);
    for (std::size_t k = 0; k < count; ++k) {
      const Word& w = words[k];
      const long bytes = words.bytes(k);
      const char* text = texts.next(w, bytes);
      if (w.len > body_width) {
        long shown = bytes < kReportedWordMax ? bytes : kReportedWordMax;
        if (bytes != w.len) shown = whole_characters_within(text, bytes, kReportedWordMax);
        error_set(message, "Word too long: %.*s\n", static_cast<int>(shown), text);
        return false;
      }
    }
    return true;
  }
  if (words.has_bytes()) return cut_long_words_by_characters(paragraph, words, body_width, message);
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
