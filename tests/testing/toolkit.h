// Helpers shared by the component tests: lines in the form the analysis
// and formatting code takes them, character sets, and line records.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/line_info.h"
#include "support/char_set.h"
#include "support/text_line.h"

namespace kox::testing {

// Copies of some lines and the array of TextLine records for them that the
// code under test takes as [begin(), end()); the copies may be changed
// there.
class TextLines {
 public:
  explicit TextLines(std::vector<std::string> lines);
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;

  const TextLine* begin() const { return lines_.data(); }
  const TextLine* end() const { return lines_.data() + lines_.size(); }
  std::size_t size() const { return lines_.size(); }
  // The lines as they are now, each up to its terminating zero.
  std::vector<std::string> text() const;

 private:
  std::vector<std::string> storage_;
  std::vector<TextLine> lines_;
};

// The texts of the lines [first, end), each up to its terminating zero.
std::vector<std::string> texts_of(const TextLine* first, const TextLine* end);

// A character set from its string syntax; null when the syntax is bad.
CharSetPtr parse_set(const char* text);

// The bytes 0 to 255 that are members of `set`, in order.
std::string members(const CharSet& set);
// The bytes 0 to 255 for which `is_member` holds, in order.
std::string bytes_where(const std::function<bool(unsigned char)>& is_member);

// The fields of a LineInfo, comparable and printable.
struct Record {
  unsigned char flags;
  long prefix_len;
  long suffix_len;
  unsigned char repeat_char;
  bool operator==(const Record&) const = default;
};

Record record_of(const LineInfo& info);
std::vector<Record> records_of(const LineInfo* infos, std::size_t count);
void PrintTo(const Record& record, std::ostream* os);

}  // namespace kox::testing
