// Words of one paragraph: an array of small records in text order, plus
// the passes that prepare it for line breaking (sentence marks, cutting
// words that are too long). A record holds no pointer to its text: the
// texts are found again, in order, by walking the paragraph's lines
// (WordTexts), which keeps a record at 20 bytes. In the UTF-8 mode a
// paragraph with multi-byte text keeps each word's byte length beside the
// records, since its length in columns is another number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/affix_lengths.h"
#include "support/error_message.h"
#include "support/item_array.h"
#include "support/text_line.h"
#include "support/text_steps.h"

namespace kox {

// One more space stands before the word when it does not begin a line.
inline constexpr unsigned char WORD_EXTRA_SPACE = 1;
// The word ends a sentence (only marked when guessing sentence breaks).
inline constexpr unsigned char WORD_ENDS_SENTENCE = 2;
// The word is a piece cut from a long word, after its first piece: its
// text follows the piece before it directly.
inline constexpr unsigned char WORD_CONTINUES = 4;
// The word is one character wider than its length: a character two
// columns wide, cut off as a piece by itself where the body is one column
// wide. Line breaking counts it as a full line.
inline constexpr unsigned char WORD_WIDER = 8;
// Under k: the word begins a line that stands by itself, holding a word
// longer than the body (and the words glued to it), never cut.
inline constexpr unsigned char WORD_KEPT_WHOLE = 16;
// Under m: the word never begins an output line, so that no line starts
// with what would read as the start of a new block.
inline constexpr unsigned char WORD_GLUED = 32;
// Under m: the word's text would start a block if a line began with it
// (see starts_block()), marked as the words are made.
inline constexpr unsigned char WORD_STARTS_BLOCK = 64;

// Words are numbered from 0 in text order; the number of words stands for
// "none" (after the last word).
using WordIndex = std::uint32_t;

// A 64-bit number that needs only 4-byte alignment, so that a record
// holding it has no padding: Word takes 20 bytes instead of 24. It is still
// read and written with one move, and as the number it is, so the compiler
// knows that writing it changes no pointer (the words array's among them).
using Int64Align4 [[gnu::aligned(4)]] = std::int64_t;

struct Word {
  Int64Align4 rating;  // line breaking's working value for this word to the end
  // The length that line breaking counts. Counting bytes, it is also the
  // number of bytes the word takes in its line, which the output copies;
  // in the UTF-8 mode it counts display columns, and WordList::bytes()
  // gives the bytes. It is at least 1, save for a word of zero-width
  // characters alone in the UTF-8 mode. A word lies within one line, which
  // the reader keeps below 2^31 bytes, and takes no more columns than
  // bytes, so 32 bits hold it.
  std::int32_t len;
  WordIndex break_at;  // first word of the following output line, set by line breaking
  unsigned char flags;
  // The spaces between the end of the word before and this one, in the
  // same input line; kSkipUnknown when the word begins its input line (or
  // the spaces are too many to count here), and for the first word.
  unsigned char skip;
  // Line breaking's copy of gap_before() + len, which no word longer than
  // any width reaches.
  std::uint16_t extent;
};

static_assert(sizeof(Word) == 20);

inline constexpr unsigned char kSkipUnknown = 255;

// The spaces that stand before `word` when it does not begin a line; every
// natural length grows by this and the word's length per word.
inline long gap_before(const Word& word) {
  return (word.flags & WORD_EXTRA_SPACE) != 0 ? 2 : 1;
}

// The words of one paragraph, in storage that the next paragraph reuses.
class WordList {
 public:
  std::size_t size() const { return words_.size(); }
  bool empty() const { return words_.empty(); }
  Word& operator[](std::size_t i) { return words_[i]; }
  const Word& operator[](std::size_t i) const { return words_[i]; }
  Word* begin() { return words_.begin(); }
  Word* end() { return words_.end(); }
  const Word* begin() const { return words_.begin(); }
  const Word* end() const { return words_.end(); }

  void clear() {
    words_.clear();
    bytes_.clear();
    longest_ = 0;
    has_bytes_ = false;
    block_starts_ = false;
  }
  // Makes the list `count` words long, the new ones unset; false (message
  // written, the words unchanged) when they cannot be held.
  bool resize(std::size_t count, ErrorMessage& message);
  // Room for `count` words in all, so that growing up to there later
  // moves nothing; false (message written) when it cannot be had.
  bool reserve(std::size_t count, ErrorMessage& message);
  // Drops the words from `count` on.
  void truncate(std::size_t count) {
    words_.truncate(count);
    bytes_.truncate(count);
  }

  // Whether the byte lengths are kept apart from the lengths (set on an
  // empty list); when not, each word's bytes are its length.
  void keep_bytes(bool keep) { has_bytes_ = keep; }
  bool has_bytes() const { return has_bytes_; }
  long bytes(std::size_t i) const { return has_bytes_ ? bytes_[i] : words_[i].len; }
  // The byte lengths, only while has_bytes().
  std::int32_t* byte_lengths() { return bytes_.begin(); }
  const std::int32_t* byte_lengths() const { return bytes_.begin(); }

  // No word is longer: the passes that make words or make them longer
  // keep it, so that a paragraph without long words is not looked
  // through for them.
  long longest() const { return longest_; }
  void set_longest(long len) { longest_ = len; }
  void note_length(long len) { longest_ = len > longest_ ? len : longest_; }

  // The body width that handle_long_words() will cut the words to, or 0
  // when none will be cut: build_word_list() then takes room for the
  // pieces of a large paragraph with its words.
  long cut_width() const { return cut_width_; }
  void set_cut_width(long width) { cut_width_ = width; }

  // Whether build_word_list() marked WORD_STARTS_BLOCK on a word (or on
  // one that a join then took in): where it marked none, no word is glued.
  bool block_starts() const { return block_starts_; }
  void set_block_starts(bool any) { block_starts_ = any; }

 private:
  ItemArray<Word> words_;
  // Parallel to words_ while has_bytes_; as Word::len, 32 bits hold them.
  ItemArray<std::int32_t> bytes_;
  long longest_ = 0;
  long cut_width_ = 0;
  bool has_bytes_ = false;
  bool block_starts_ = false;
};

// The natural length of the line made of the words [first, stop): the
// first word's length, then the gap and the length of each word after it.
long natural_length(const WordList& words, std::size_t first, std::size_t stop);

// The lines of a paragraph and the affix lengths its words were cut with:
// bytes, or under `utf8` characters, which are other bytes on each line.
struct ParagraphText {
  const TextLine* first;
  const TextLine* end;
  AffixLengths affixes;
  bool utf8 = false;
  // Guess sentence breaks as the words are made: a sentence end followed
  // by a capitalized word (any word under `cap`) joins it across one space
  // on the same line, and otherwise stands an extra space from it.
  bool guess = false;
  bool cap = false;
  // The prefix of every line after the first, when it differs from
  // affixes.prefix (-1: it does not): a list item's later lines keep only
  // the leader its first line shares with them.
  long rest_prefix = -1;
  // Mark WORD_STARTS_BLOCK on the words as they are made.
  bool block_starts = false;
};

// The prefix length of `line` in `paragraph`.
inline long line_prefix(const ParagraphText& paragraph, const TextLine& line) {
  return &line != paragraph.first && paragraph.rest_prefix >= 0 ? paragraph.rest_prefix
                                                                : paragraph.affixes.prefix;
}

// Where the body of `line` begins and ends, in bytes from its start: after
// the first affixes.prefix characters, before the last affixes.suffix.
template <class Stepper>
long body_start(const ParagraphText& paragraph, const TextLine& line) {
  return leading_chars<Stepper>(line.text, line.text + line.length, line_prefix(paragraph, line))
      .bytes;
}
template <class Stepper>
long body_end(const ParagraphText& paragraph, const TextLine& line) {
  return line.length -
         trailing_chars<Stepper>(line.text, line.text + line.length, paragraph.affixes.suffix)
             .bytes;
}
inline long body_start(const ParagraphText& paragraph, const TextLine& line) {
  return paragraph.utf8 ? body_start<Utf8Stepper>(paragraph, line)
                        : body_start<ByteStepper>(paragraph, line);
}
inline long body_end(const ParagraphText& paragraph, const TextLine& line) {
  return paragraph.utf8 ? body_end<Utf8Stepper>(paragraph, line)
                        : body_end<ByteStepper>(paragraph, line);
}

// Finds the texts of a paragraph's words, one after the other in text
// order: a word that does not continue a cut word starts at the next byte
// of the bodies that is not a space, except that the paragraph's first
// word starts at its line's body start and so takes the indentation along.
// E.g. prefix 2 and the lines [>   Hi all] and [> there]: the words of
// lengths 4, 3 and 5 are [  Hi], [all] and [there].
class WordTexts {
 public:
  explicit WordTexts(const ParagraphText& paragraph);
  // The text of `word`, which must be the word after the one asked for
  // before (or the first word).
  // `bytes` is the word's length in bytes.
  const char* next(const Word& word, long bytes) {
    long pos = pos_;
    if ((word.flags & WORD_CONTINUES) == 0) {
      if (word.skip == kSkipUnknown) return next_scanned(bytes);
      pos += word.skip;
    }
    pos_ = pos + bytes;
    return line_->text + pos;
  }
  const char* next(const Word& word) { return next(word, word.len); }
  // Takes the words up to `end`, in the line of the text last handed out,
  // as handed out: a caller that follows one-space steps within a line
  // itself need not ask for each word.
  void pass_to(const char* end) { pos_ = end - line_->text; }
  // The line that the text last handed out lies in.
  const TextLine* line() const { return line_; }

 private:
  // next() for a word whose place must be found by looking at the bytes:
  // the first word, and words that begin an input line.
  const char* next_scanned(long bytes);
  void enter_line();  // sets pos_ and body_end_ for *line_

  const ParagraphText paragraph_;
  const TextLine* line_;
  long pos_ = 0;       // in *line_: just after the last word handed out
  long body_end_ = 0;  // of *line_
  bool first_ = true;  // no word handed out yet
};

// Cuts the bodies of the lines into words, which replace those in `words`,
// guessing sentence breaks when the paragraph says so. The paragraph's
// first word keeps its line's indentation. A line shorter
// than prefix and suffix together stops it with an error; the words of the
// lines before it are kept.
bool build_word_list(const ParagraphText& paragraph, WordList& words, ErrorMessage& message);

// The sentence tests on a word's characters, each classed by its base
// (see support/text_steps.h): whether its first letter or digit is not
// lower case, and whether its last letter, digit or terminator ('.', '?',
// '!', ':') is a terminator with a letter or digit before it. Instantiated
// for ByteStepper and Utf8Stepper.
template <class Stepper>
bool word_is_capitalized(const char* text, long bytes);
template <class Stepper>
bool word_ends_sentence(const char* text, long bytes);

// Cuts every word longer than `body_width` into pieces of that length, or
// under `Report` fails naming the first such word. With byte lengths kept,
// pieces are cut between characters: each holds as many as fit, or one
// character wider than the body by itself.
bool handle_long_words(const ParagraphText& paragraph, WordList& words, long body_width,
                       bool Report, ErrorMessage& message);

}  // namespace kox
