// Sets of byte values: an included list, an excluded list and class
// flags, written in a small string syntax (plain bytes, underscore escapes).
#pragma once

#include <array>
#include <memory>

#include "support/error_message.h"
#include "support/memory.h"

namespace kox {

inline constexpr unsigned char CLASS_UPPER = 1;
inline constexpr unsigned char CLASS_LOWER = 2;
inline constexpr unsigned char CLASS_DIGIT = 4;
inline constexpr unsigned char CLASS_NUL = 8;

struct CharSet {
  Owned<char[]> included;  // zero-terminated, or null
  Owned<char[]> excluded;  // zero-terminated, or null
  unsigned char classes = 0;
};

// A set lives in its own record so that changing its contents in place
// (augment, diminish, swap) keeps its identity for every holder.
using CharSetPtr = std::unique_ptr<CharSet>;

// The operations that make a set return null, and those that change one
// return false, after writing the message; a set that failed to change is
// left as it was.
CharSetPtr charset_parse(const char* text, ErrorMessage& message);
bool charset_contains(unsigned char c, const CharSet& set);
CharSetPtr charset_union(const CharSet& a, const CharSet& b, ErrorMessage& message);
CharSetPtr charset_difference(const CharSet& a, const CharSet& b, ErrorMessage& message);
bool charset_augment(CharSet& a, const CharSet& b, ErrorMessage& message);
bool charset_diminish(CharSet& a, const CharSet& b, ErrorMessage& message);
void charset_swap(CharSet& a, CharSet& b);

// The membership of every byte value in a set, decided once, so that the
// passes over the text test a byte with one lookup. Made from a set
// implicitly: wherever a stage is handed a set, it keeps its table.
class CharTable {
 public:
  CharTable() = default;          // no members
  CharTable(const CharSet& set);  // NOLINT(google-explicit-constructor)
  bool contains(unsigned char c) const { return members_[c]; }
  // Membership of the character that starts at `pos` (before `end`) in the
  // UTF-8 mode, judged by its base: an ASCII or invalid byte as the byte,
  // a well-formed multi-byte character by its letter or digit class alone,
  // whatever bytes the set lists.
  bool contains_char(const char* pos, const char* end) const {
    const auto c = static_cast<unsigned char>(*pos);
    return c < 0x80 ? members_[c] : contains_beyond_ascii(pos, end);
  }

 private:
  bool contains_beyond_ascii(const char* pos, const char* end) const;

  std::array<bool, 256> members_{};
  unsigned char classes_ = 0;  // the CLASS_ flags of the set
};

bool in_list(unsigned char c, const char* list);
int hex_digit_value(unsigned char c);

}  // namespace kox
