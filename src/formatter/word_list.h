// Words of one paragraph: a doubly linked list in text order whose records
// point into the paragraph's own lines, plus the passes that prepare the
// list for line breaking (sentence marks, cutting words that are too long).
#pragma once

#include <cstdint>

#include "support/affix_lengths.h"
#include "support/error_message.h"
#include "support/owning_list.h"

namespace kox {

// One more space stands before the word when it does not begin a line.
inline constexpr unsigned char WORD_EXTRA_SPACE = 1;
// The word ends a sentence (only marked when guessing sentence breaks).
inline constexpr unsigned char WORD_ENDS_SENTENCE = 2;

struct Word {
  const char* text;     // inside an input line; neither copied nor terminated
  Word* prev;           // the list head for the first word
  Word* next;           // null for the last word
  Word* break_at;       // first word of the following output line, set by line breaking
  std::int64_t rating;  // line breaking's working value for this word to the end
  long len;             // at least 1; the length that line breaking counts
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

// The words of one paragraph, each allocated on its own and released
// with the list; every operation below leaves the list well linked,
// whatever happens.
using WordList = OwningList<Word>;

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
