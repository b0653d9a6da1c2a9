#include "support/char_set.h"

#include <cstring>
#include <utility>

#include "support/byte_class.h"
#include "support/item_buffer.h"
#include "support/unicode_properties.h"
#include "support/utf8.h"

namespace kox {

namespace {

constexpr char kBadSyntax[] = "Bad charset syntax: ";

// The most of a set's text that the syntax message quotes: all that fits.
constexpr int kQuotedSetText = error_room_after(kBadSyntax);

void bad_syntax(const char* text, ErrorMessage& message) {
  error_set(message, "%s%.*s\n", kBadSyntax, kQuotedSetText, text);
}

// Appends the terminator and copies the characters out as a new list.
Owned<char[]> finish_list(ItemBuffer& buffer, ErrorMessage& message) {
  char zero = 0;
  if (!buffer_append(buffer, &zero, message)) return nullptr;
  return buffer_to_array<char>(buffer, message);
}

bool in_classes(unsigned char c, unsigned char classes) {
  return ((classes & CLASS_LOWER) && byte_is_lower(c)) ||
         ((classes & CLASS_UPPER) && byte_is_upper(c)) ||
         ((classes & CLASS_DIGIT) && byte_is_digit(c)) || ((classes & CLASS_NUL) && c == 0);
}

// The result's classes combine the classes of both; a byte named in any
// list is listed again only where those classes would decide it wrongly.
// Each byte is decided once, however often the lists name it, so that
// sets built up by many option words (KOXINIT can hold thousands) keep
// lists of at most 256 bytes. Example, the union of [abb] and the lower
// case letters but [bz]: the classes are the lower case letters; a and b
// are wanted and covered, the second b and the excluded b are skipped, z
// is covered but not wanted, so the lists are [] and [z].
CharSetPtr combine(const CharSet& a, const CharSet& b, bool is_union, ErrorMessage& message) {
  CharSetPtr result = new_record(CharSet{}, message);
  if (result == nullptr) return nullptr;
  ItemBufferPtr included = buffer_create(1, message);
  if (included == nullptr) return nullptr;
  ItemBufferPtr excluded = buffer_create(1, message);
  if (excluded == nullptr) return nullptr;
  result->classes = is_union ? (a.classes | b.classes) : (a.classes & ~b.classes);
  bool decided[256] = {};
  for (const char* list :
       {a.included.get(), a.excluded.get(), b.included.get(), b.excluded.get()}) {
    if (list == nullptr) continue;
    for (const char* p = list; *p != 0; ++p) {
      auto c = static_cast<unsigned char>(*p);
      if (decided[c]) continue;
      decided[c] = true;
      bool wanted = is_union ? (charset_contains(c, a) || charset_contains(c, b))
                             : (charset_contains(c, a) && !charset_contains(c, b));
      bool covered = in_classes(c, result->classes);
      if (wanted != covered && !buffer_append(wanted ? *included : *excluded, p, message)) {
        return nullptr;
      }
    }
  }
  Owned<char[]> in = finish_list(*included, message);
  if (in == nullptr) return nullptr;
  Owned<char[]> out = finish_list(*excluded, message);
  if (out == nullptr) return nullptr;
  result->included = std::move(in);
  result->excluded = std::move(out);
  return result;
}

// Gives `target` the contents of `result`, which the record of `target`
// keeps for its holders; false when making `result` failed.
bool take_contents(CharSet& target, CharSetPtr result) {
  if (result == nullptr) return false;
  charset_swap(*result, target);
  return true;
}

}  // namespace

bool in_list(unsigned char c, const char* list) {
  return c != 0 && list != nullptr && std::strchr(list, c) != nullptr;
}

int hex_digit_value(unsigned char c) {
  if (c == 0) return -1;
  if (byte_is_lower(c)) c = static_cast<unsigned char>(c - 'a' + 'A');
  const char* digits = "0123456789ABCDEF";
  const char* found = std::strchr(digits, c);
  return found == nullptr ? -1 : static_cast<int>(found - digits);
}

CharSetPtr charset_parse(const char* text, ErrorMessage& message) {
  CharSetPtr set = new_record(CharSet{}, message);
  if (set == nullptr) return nullptr;
  ItemBufferPtr chars = buffer_create(1, message);
  if (chars == nullptr) return nullptr;
  static const char kEscapes[] = "_sbqQx";
  static const char kEscaped[] = "_ \\'\"";
  for (const char* p = text; *p != 0; ++p) {
    char c = *p;
    if (c == '_') {
      char after = *++p;
      const char* escape = after == 0 ? nullptr : std::strchr(kEscapes, after);
      if (escape != nullptr && after != 'x') {
        c = kEscaped[escape - kEscapes];
      } else if (after == 'x') {
        int high = hex_digit_value(static_cast<unsigned char>(p[1]));
        int low = high < 0 ? -1 : hex_digit_value(static_cast<unsigned char>(p[2]));
        if (low < 0) {
          bad_syntax(text, message);
          return nullptr;
        }
        p += 2;
        c = static_cast<char>(high * 16 + low);
        if (c == 0) {
          set->classes |= CLASS_NUL;
          continue;
        }
      } else if (after == 'A') {
        set->classes |= CLASS_UPPER;
        continue;
      } else if (after == 'a') {
        set->classes |= CLASS_LOWER;
        continue;
      } else if (after == '0') {
        set->classes |= CLASS_DIGIT;
        continue;
      } else {
        bad_syntax(text, message);
        return nullptr;
      }
    }
    if (!buffer_append(*chars, &c, message)) return nullptr;
  }
  set->included = finish_list(*chars, message);
  if (set->included == nullptr) return nullptr;
  return set;
}

bool charset_contains(unsigned char c, const CharSet& set) {
  if (in_list(c, set.included.get())) return true;
  if (in_list(c, set.excluded.get())) return false;
  return in_classes(c, set.classes);
}

CharSetPtr charset_union(const CharSet& a, const CharSet& b, ErrorMessage& message) {
  return combine(a, b, true, message);
}

CharSetPtr charset_difference(const CharSet& a, const CharSet& b, ErrorMessage& message) {
  return combine(a, b, false, message);
}

bool charset_augment(CharSet& a, const CharSet& b, ErrorMessage& message) {
  return take_contents(a, charset_union(a, b, message));
}

bool charset_diminish(CharSet& a, const CharSet& b, ErrorMessage& message) {
  return take_contents(a, charset_difference(a, b, message));
}

CharTable::CharTable(const CharSet& set) : classes_(set.classes) {
  for (unsigned c = 0; c < members_.size(); ++c) {
    members_[c] = charset_contains(static_cast<unsigned char>(c), set);
  }
}

// E.g. with the classes of _a_A_0: "é" (C3 A9, Ll) belongs, "│" (E2 94
// 82, no class) does not, even when the set lists E2; a lone E2 byte
// followed by a space belongs exactly when the set lists E2.
bool CharTable::contains_beyond_ascii(const char* pos, const char* end) const {
  const DecodedChar base = utf8_decode(pos, end);
  if (base.code_point == kInvalidByte) return members_[static_cast<unsigned char>(*pos)];
  switch (char_class(base.code_point)) {
    case CharClass::upper:
      return (classes_ & CLASS_UPPER) != 0;
    case CharClass::lower:
      return (classes_ & CLASS_LOWER) != 0;
    case CharClass::digit:
      return (classes_ & CLASS_DIGIT) != 0;
    case CharClass::none:
      break;
  }
  return false;
}

void charset_swap(CharSet& a, CharSet& b) {
  std::swap(a.included, b.included);
  std::swap(a.excluded, b.excluded);
  std::swap(a.classes, b.classes);
}

}  // namespace kox
