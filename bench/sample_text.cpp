#include "sample_text.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kox::bench {
namespace {

constexpr std::array<std::string_view, 48> kWords = {
    "the",     "of",       "and",       "a",       "to",       "in",     "is",         "that",
    "for",     "it",       "as",        "with",    "be",       "on",     "not",        "this",
    "by",      "are",      "or",        "from",    "buffer",   "line",   "program",    "returns",
    "value",   "when",     "each",      "which",   "function", "text",   "paragraph",  "width",
    "License", "software", "copy",      "modify",  "terms",    "under",  "General",    "Public",
    "without", "warranty", "character", "pointer", "memory",   "stream", "distribute", "version"};

// A small linear congruential generator: the same sequence everywhere.
struct Random {
  std::uint32_t state = 12345;
  std::uint32_t next(std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  }
};

// Appends one paragraph of `lines` lines behind `prefix`, each filled with
// words as long as they fit within a width drawn between 40 and 78 columns
// (a word longer than that stands alone); sentences end with a full stop
// and two spaces and start with a capital.
void append_paragraph(std::string& text, Random& random, std::string_view prefix, int lines) {
  bool capital = true;  // the word starts a sentence
  std::string_view word = kWords[random.next(kWords.size())];
  bool stop = random.next(9) == 0;  // the word ends a sentence
  for (int l = 0; l < lines; ++l) {
    std::size_t width = 40 + random.next(39);
    std::size_t line_start = text.size();
    text += prefix;
    for (bool first = true;; first = false) {
      std::size_t gap = first ? 0 : capital ? 2 : 1;
      if (!first && text.size() - line_start + gap + word.size() + stop > width) break;
      text.append(gap, ' ');
      std::size_t at = text.size();
      text += word;
      if (capital && text[at] >= 'a' && text[at] <= 'z') text[at] -= 'a' - 'A';
      if (stop) text += '.';
      capital = stop;
      word = kWords[random.next(kWords.size())];
      stop = random.next(9) == 0;
    }
    text += '\n';
  }
}

}  // namespace

std::string sample_text(std::size_t size) {
  static constexpr std::array<std::string_view, 3> kQuotes = {"> ", "> > ", "> > > "};
  std::string text;
  text.reserve(size + 4096);
  Random random;
  for (int shape = 0; text.size() < size; shape = (shape + 1) % 4) {
    int lines = 3 + static_cast<int>(random.next(10));
    switch (shape) {
      case 0:
        append_paragraph(text, random, "", lines);
        break;
      case 1:
        append_paragraph(text, random, " * ", lines);
        break;
      case 2:
        append_paragraph(text, random, kQuotes[random.next(kQuotes.size())], lines);
        break;
      default:
        append_paragraph(text, random, "    ", lines);
        break;
    }
    text += '\n';
  }
  return text;
}

}  // namespace kox::bench
