// Words that would start a new block if an output line began with them and
// the text were read as Markdown, and words after which a line would end
// in a way that reads otherwise. Under m such a word is glued to the word
// before it, so that re-flowing never turns prose into a list item, a
// heading, a quotation, a table row, a fence or a heading's underline, nor
// a line end into a hard break or a right border.
#pragma once

#include "formatter/word_list.h"

namespace kox {

// Whether a line that began with the word [text, text + bytes) would start
// a block: a list marker or a doc tag (as the structure of a text is read);
// one to six `#`; a run of `=` or of `-`; `..`; a word that starts with `>`
// or `|`, or with three backticks or three tildes; an entry's name and its
// colon ([name:]), which under a line ending in a colon opens an entry.
bool starts_block(const char* text, long bytes);

// Marks WORD_GLUED on every word but the first that starts_block() says
// would start a block, and on every word after one that would end its line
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
