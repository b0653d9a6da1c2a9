// Small helpers shared by the section-analysis tests.
#pragma once

#include <ostream>
#include <string>

#include "analysis/line_info.h"
#include "support/char_set.h"

namespace kox::testing {

// A character set parsed from its string syntax.
inline CharSetPtr parse_set(const char* text) {
  ErrorMessage message;
  return charset_parse(text, message);
}

// The fields of a LineInfo, comparable and printable.
struct Record {
  unsigned char flags;
  long prefix_len;
  long suffix_len;
  unsigned char repeat_char;
  bool operator==(const Record&) const = default;
};

inline Record record_of(const LineInfo& info) {
  return {info.flags, info.prefix_len, info.suffix_len, info.repeat_char};
}

inline void PrintTo(const Record& r, std::ostream* os) {
  *os << "{flags " << int(r.flags) << ", " << r.prefix_len << ", " << r.suffix_len << ", '"
      << (r.repeat_char == 0 ? std::string("\\0") : std::string(1, char(r.repeat_char))) << "'}";
}

}  // namespace kox::testing
