// Words of one paragraph: a doubly linked list in text order whose records
// point into the paragraph's own lines, plus the passes that prepare the
// list for line breaking (sentence marks, cutting words that are too long).
#pragma once

#include <cstdint>
#include <memory>

#include "support/affix_lengths.h"
#include "support/error_message.h"

namespace kox {

// One more space stands before the word when it does not begin a line.
inline constexpr unsigned char WORD_EXTRA_SPACE = 1;
// The word ends a sentence (only marked when guessing sentence breaks).
inline constexpr unsigned char WORD_ENDS_SENTENCE = 2;

struct Word {
  const char* text;            // inside an input line; neither copied nor terminated
  Word* prev;                  // the list head for the first word
  std::unique_ptr<Word> next;  // null for the last word; each word owns the rest
  Word* break_at;              // first word of the following output line, set by line breaking
  std::int64_t rating;         // line breaking's working value for this word to the end
  long len;                    // at least 1; the length that line breaking counts
  unsigned char flags;
};

// The spaces that stand before `word` when it does not begin a line; every
// natural length grows by this and the word's length per word.
inline long gap_before(const Word& word) {
  return (word.flags & WORD_EXTRA_SPACE) != 0 ? 2 : 1;
}

// The natural length of the line made of `first` and the words after it up
// to, not including, `stop`: the first word's length, then the gap and
// the length of each word after it.
long natural_length(const Word* first, const Word* stop);

// The words of one paragraph. A head record (no text, flags 0) comes
// before the first word, so that every word has a predecessor; `tail` is
// the last word, or the head itself while the list is empty. Each word is
// allocated on its own and released with the list.
class WordList {
 public:
  WordList() = default;
  WordList(const WordList&) = delete;
  WordList& operator=(const WordList&) = delete;
  ~WordList();

  const Word* head() const { return &head_; }
  Word* first() const { return head_.next.get(); }  // null while empty
  Word* tail() const { return tail_; }
  bool empty() const { return tail_ == &head_; }

  // These return false after writing the message when the new word cannot
  // be allocated; the list stays well linked whatever happens.
  bool append(const char* text, long len, ErrorMessage& message);
  bool insert_before(Word& before, const char* text, long len, unsigned char flags,
                     ErrorMessage& message);
  // Unlinks a word other than the tail and releases it.
  void remove(Word& word);

 private:
  Word head_{};
  Word* tail_ = &head_;
};

// Cuts the bodies of the lines [first, end) into words appended to
// `words`, and records where each line's suffix starts. The paragraph's
// first word keeps its line's indentation.
bool build_word_list(char* const* first, char* const* end, AffixLengths affixes,
                     const char** suffix_starts, WordList& words, ErrorMessage& message);

bool word_is_capitalized(const Word& word);
bool word_ends_sentence(const Word& word);

// Marks sentence ends; joins a sentence end to the following (capitalized,
// or any under `cap`) word when one space separates them on the same line,
// and otherwise gives that word an extra space.
void mark_sentence_breaks(WordList& words, bool cap);

// Cuts every word longer than `body_width` into pieces of that length, or
// under `Report` fails naming the first such word.
bool handle_long_words(WordList& words, long body_width, bool Report, ErrorMessage& message);

}  // namespace kox
