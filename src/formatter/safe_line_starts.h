// Words that would start a new block if an output line began with them and
// the text were read as Markdown, and words after which a line would end
// in a way that reads otherwise. Under m such a word is glued to the word
// before it, so that re-flowing never turns prose into a list item, a
// heading, a quotation, a table row, a fence or a heading's underline, nor
// a line end into a hard break or a right border.
#pragma once

#include <array>
#include <string_view>

#include "formatter/word_list.h"

namespace kox {

namespace block_starts {

// The bytes that may begin a word that starts a block (kFirst), but for
// the lower case letters, which begin only an ordinal such as [a)] or
// [b.]; and those that may end one (kLast): the colon of an entry's name,
// the [.] or [)] of an ordinal.
inline constexpr unsigned char kFirst = 1;
inline constexpr unsigned char kLast = 2;
inline constexpr std::array<unsigned char, 256> kEdges = [] {
  std::array<unsigned char, 256> edges{};
  for (const unsigned char c : std::string_view(">|-*+(@\\:=#.`~<0123456789")) edges[c] |= kFirst;
  edges[0xE2] |= kFirst;  // the first byte of [•]
  for (const unsigned char c : std::string_view(":.)")) edges[c] |= kLast;
  return edges;
}();

// starts_block() for a word of one byte or more whose first or last byte
// kEdges lets through, and which is no word of a lower case letter and
// one byte more than [:].
bool marker_word(const char* text, long bytes);

}  // namespace block_starts

// Whether a line that began with the word [text, text + bytes) would start
// a block: a list marker or a doc tag (as the structure of a text is read);
// one to six `#`; a run of `=` or of `-`; `..`; a word that starts with `>`
// or `|`, or with three backticks or three tildes; an entry's name and its
// colon ([name:]), which under a line ending in a colon opens an entry.
// Most words begin with a letter and end in a letter or a comma, which
// settles them at once.
inline bool starts_block(const char* text, long bytes) {
  if (bytes <= 0) return false;
  const auto c = static_cast<unsigned char>(text[0]);
  const auto last = static_cast<unsigned char>(text[bytes - 1]);
  using namespace block_starts;
  if (((kEdges[c] & kFirst) | (kEdges[last] & kLast)) == 0) return false;
  // Words that end a sentence, [end.], are settled here too.
  if (last != ':' && c >= 'a' && c <= 'z') return bytes == 2 && (last == '.' || last == ')');
  return marker_word(text, bytes);
}

// Marks WORD_STARTS_BLOCK on the words whose text starts_block() takes, but
// for the pieces that continue a cut word, and clears it on the others: as
// build_word_list() marks them under ParagraphText::block_starts, for the
// words that cutting long words made.
void mark_block_starts(const ParagraphText& paragraph, WordList& words);

// Marks WORD_GLUED on every word but the first that is marked
// WORD_STARTS_BLOCK, and on every word after one that would end its line
// badly: one ending in a lone backslash (a hard line break), or, in a
// paragraph without a suffix, one like its last word when that holds no
// letter or digit (the lines would share it as a right border). A word is
// left free where the run it would join (the words back to the last free
// one) could not fit `body_width`, unless such runs are kept whole
// (`keep_words`) and the word is more than an entry's name. Returns
// whether any word was glued.
bool glue_block_starts(const ParagraphText& paragraph, WordList& words, long body_width,
                       bool keep_words);

}  // namespace kox
