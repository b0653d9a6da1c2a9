// The sample text cut into sections and paragraphs the way the input loop
// cuts it, with each paragraph's chosen affixes, so that the benchmarks of
// one stage run on exactly what the stages before it hand on.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/affix_lengths.h"
#include "support/text_line.h"

namespace kox::bench {

// Lines kept as strings, and the TextLine records the stages take.
struct SampleLines {
  std::vector<std::string> storage;
  std::vector<TextLine> lines;

  explicit SampleLines(std::vector<std::string> text);
  SampleLines(const SampleLines&) = delete;
  SampleLines& operator=(const SampleLines&) = delete;
  const TextLine* begin() const { return lines.data(); }
  const TextLine* end() const { return lines.data() + lines.size(); }
};

struct SampleParagraph {
  SampleLines lines;
  ParagraphAffixes affixes;
};

// The body characters the benchmarks use, as users of prose set them.
inline constexpr const char* kBodyChars = "_a_A_0";

// The sections of about `size` bytes of sample text, as read.
std::vector<std::unique_ptr<SampleLines>> sample_sections(std::size_t size);

// Their paragraphs, with the affixes chosen for each.
std::vector<std::unique_ptr<SampleParagraph>> sample_paragraphs(std::size_t size);

// One paragraph of `words` words of 1 to 10 letters, in lines of about 66
// bytes, without affixes.
std::unique_ptr<SampleParagraph> long_paragraph(std::size_t words);

}  // namespace kox::bench
