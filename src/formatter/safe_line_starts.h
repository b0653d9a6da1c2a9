// Words that would start a new block if an output line began with them and
// the text were read as Markdown. Under m such a word is glued to the word
// before it, so that re-flowing never turns prose into a list item, a
// heading, a quotation, a table row, a fence or a heading's underline.
#pragma once

#include "formatter/word_list.h"

namespace kox {

// Whether a line that began with the word [text, text + bytes) would start
// a block: a list marker or a doc tag (as the structure of a text is read);
// one to six `#`; a run of `=` or of `-`; `..`; a word that starts with `>`
// or `|`, or with three backticks or three tildes.
bool starts_block(const char* text, long bytes);

// Marks WORD_GLUED on every word but the first that starts_block() says
// would start a block. A word is left free where the run it would join
// (the words back to the last free one) could not fit `body_width`, unless
// such runs are kept whole (`keep_words`). Returns whether any word was
// glued.
bool glue_block_starts(const ParagraphText& paragraph, WordList& words, long body_width,
                       bool keep_words);

}  // namespace kox
