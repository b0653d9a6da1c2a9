/*
 * Builds the inputs for the stage benchmarks. sample_sections reads generated text through
 * read_section and copies each section's lines into owned strings. sample_paragraphs runs
 * split_paragraphs on those sections, groups the lines into paragraphs and chooses affixes for
 * each. long_paragraph builds one synthetic paragraph without affixes. SampleLines keeps its
 * TextLine records pointing into its own strings, so the strings must never move or be resized.
 */
#include "sample_paragraphs.h"

#include <cstdint>
#include <utility>

#include "analysis/paragraph_affixes.h"
#include "analysis/paragraphs.h"
#include "analysis/section_reader.h"
#include "sample_text.h"
#include "support/char_set.h"
#include "support/error_message.h"
#include "support/streams.h"

namespace kox::bench {

SampleLines::SampleLines(std::vector<std::string> text) : storage(std::move(text)) {
  for (std::string& line : storage) {
    // Runs only after storage is complete and storage is never changed afterwards, so these
    // pointers stay valid for the object's life.
    lines.push_back({line.data(), static_cast<std::int32_t>(line.size())});
  }
}

std::vector<std::unique_ptr<SampleLines>> sample_sections(std::size_t size) {
  const std::string text = sample_text(size);
  ErrorMessage message;
  CharSetPtr none = charset_parse("", message);
  CharSetPtr quote = charset_parse("> ", message);
  InStream in;
  instream_open_memory(in, text.data(), text.size());
  Section section;
  std::vector<std::unique_ptr<SampleLines>> sections;
  for (;;) {
    const int c = in.get();
    if (c == kEndOfInput) break;
    if (c == '\n') continue;  // a blank line between sections
    in.unget();
    // A failed read ends the loop, and the sections read so far are returned.
    if (!read_section(in, {.protective_chars = *none, .quote_chars = *quote}, section, message)) {
      break;
    }
    std::vector<std::string> lines;
    for (const TextLine& line : section.lines) {
      // The text pointer is read by value: the member is aligned to 4 bytes only.
      lines.push_back(std::string(line.text, static_cast<std::size_t>(line.length)));
    }
    // Sections with no lines are dropped.
    if (!lines.empty()) sections.push_back(std::make_unique<SampleLines>(std::move(lines)));
  }
  return sections;
}

std::vector<std::unique_ptr<SampleParagraph>> sample_paragraphs(std::size_t size) {
  ErrorMessage message;
  CharSetPtr body = charset_parse(kBodyChars, message);
  CharSetPtr quote = charset_parse("> ", message);
  const CharTable body_chars(*body);
  std::vector<std::unique_ptr<SampleParagraph>> paragraphs;
  for (const auto& section : sample_sections(size)) {
    std::vector<LineInfo> infos(section->lines.size(), LineInfo{});
    split_paragraphs(section->begin(), section->end(), {.body_chars = body_chars}, infos.data());
    // A paragraph ends before a bodiless line or before a line that starts a new paragraph.
    const unsigned char ends = LINE_BODILESS | LINE_STARTS_PARAGRAPH;
    for (std::size_t k = 0; k < infos.size();) {
      if (infos[k].flags & LINE_BODILESS) {
        ++k;
        continue;
      }
      std::size_t stop = k + 1;
      while (stop < infos.size() && !(infos[stop].flags & ends)) ++stop;
      const TextLine* first = section->begin() + k;
      // The affixes are chosen from the paragraph's lines, using the record of its first line.
      const ParagraphAffixes affixes =
          choose_affixes(first, section->begin() + stop, infos[k],
                         {.body_chars = body_chars, .quote_chars = *quote});
      std::vector<std::string> lines(section->storage.begin() + static_cast<long>(k),
                                     section->storage.begin() + static_cast<long>(stop));
      // In place: the records point into the strings, which must not move.
      paragraphs.emplace_back(new SampleParagraph{SampleLines(std::move(lines)), affixes});
      k = stop;
    }
  }
  return paragraphs;
}

std::unique_ptr<SampleParagraph> long_paragraph(std::size_t words) {
  std::uint32_t state = 12345;
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t k = 0; k < words; ++k) {
    // Same generator and seed as sample_text, so every run yields identical words.
    state = state * 1664525u + 1013904223u;
    // Word lengths run from 1 to 10.
    const std::size_t length = 1 + (state >> 8) % 10;
    // Starts a new line when the space plus the word would pass 66 bytes, e.g. 62 + 1 + 4 = 67.
    if (!line.empty() && line.size() + 1 + length > 66) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line.append(length, static_cast<char>('a' + (state >> 16) % 26));
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return std::unique_ptr<SampleParagraph>(new SampleParagraph{SampleLines(std::move(lines)), {}});
}

}  // namespace kox::bench
