/*
 * Builds fixtures for component tests. TextLines owns copied strings plus TextLine records
 * pointing into them, and texts_of reads such records back as strings. members and bytes_where
 * list the bytes 0 to 255 that pass a test. record_of and records_of flatten LineInfo into Records
 * that compare with == and print through PrintTo.
 */
#include "testing/toolkit.h"

#include <cstdint>
#include <utility>

namespace kox::testing {

TextLines::TextLines(std::vector<std::string> lines) : storage_(std::move(lines)) {
  for (std::string& line : storage_) {
    // Each record points into a string held by storage_, which is never resized after this loop,
    // so the pointers stay valid. The size is taken once here, while text() reads each line up to
    // its zero, so in-place edits show up.
    lines_.push_back({line.data(), static_cast<std::int32_t>(line.size())});
  }
}

std::vector<std::string> TextLines::text() const {
  return texts_of(begin(), end());
}

std::vector<std::string> texts_of(const TextLine* first, const TextLine* end) {
  std::vector<std::string> text;
  for (const TextLine* line = first; line != end; ++line) text.push_back(std::string(line->text));
  return text;
}

CharSetPtr parse_set(const char* text) {
  ErrorMessage message;
  return charset_parse(text, message);
}

std::string members(const CharSet& set) {
  return bytes_where([&set](unsigned char c) { return charset_contains(c, set); });
}

std::string bytes_where(const std::function<bool(unsigned char)>& is_member) {
  std::string bytes;
  // An int counter lets the loop reach 256; an unsigned char counter would wrap to 0 and never
  // stop.
  for (int c = 0; c < 256; ++c) {
    if (is_member(static_cast<unsigned char>(c))) bytes += static_cast<char>(c);
  }
  return bytes;
}

Record record_of(const LineInfo& info) {
  return {info.flags, info.prefix_len, info.suffix_len, info.repeat_char};
}

std::vector<Record> records_of(const LineInfo* infos, std::size_t count) {
  std::vector<Record> records;
  for (std::size_t k = 0; k < count; ++k) records.push_back(record_of(infos[k]));
  return records;
}

void PrintTo(const Record& record, std::ostream* os) {
  *os << "{flags " << int(record.flags) << ", " << record.prefix_len << ", " << record.suffix_len
      << ", '"
      << (record.repeat_char == 0 ? std::string("\\0") : std::string(1, char(record.repeat_char)))
      << "'}";
}

}  // namespace kox::testing
