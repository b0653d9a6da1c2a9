// Words of one paragraph: a doubly linked list in text order whose records
// point into the paragraph's own lines, plus the passes that prepare the
// list for line breaking (sentence marks, cutting words that are too long).
#pragma once

#include <cstdint>

#include "support/affix_lengths.h"
#include "support/error_message.h"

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
  long len;             // at least 1
  unsigned char flags;
};

// The list is held by a head record owned by the caller (no text, flags 0,
// `next` the first word) and by `tail`, the last word or the head itself
// when the list is empty. Every operation keeps both and all links valid
// wherever it can stop, so free_word_list can always release the words.

// Cuts the bodies of the lines [first, end) into words appended behind
// `tail`, and records where each line's suffix starts. The paragraph's
// first word keeps its line's indentation.
bool build_word_list(char* const* first, char* const* end, AffixLengths affixes,
                     const char** suffix_starts, Word* head, Word*& tail, ErrorMessage& message);

bool word_is_capitalized(const Word& word);
bool word_ends_sentence(const Word& word);

// Marks sentence ends; joins a sentence end to the following (capitalized,
// or any under `cap`) word when one space separates them on the same line,
// and otherwise gives that word an extra space. Never releases `tail`.
void mark_sentence_breaks(Word* head, Word*& tail, bool cap);

// Cuts every word longer than `body_width` into pieces of that length, or
// under `report` fails naming the first such word.
bool handle_long_words(Word* head, Word*& tail, long body_width, bool Report,
                       ErrorMessage& message);

// Releases every word from the tail back; afterwards `tail` is `head`.
void free_word_list(Word* head, Word*& tail);

// The natural length of the line made of `first` and the words after it up
// to, not including, `stop`: the lengths, one space between neighbours and
// one more before each word but the first that carries WORD_EXTRA_SPACE.
long natural_length(const Word* first, const Word* stop);

}  // namespace kox
