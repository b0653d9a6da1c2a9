// Sets of byte values: an included list, an excluded list and class
// flags, written in a small string syntax (plain bytes, underscore escapes).
#pragma once

#include "support/error_message.h"

namespace kox {

inline constexpr unsigned char CLASS_UPPER = 1;
inline constexpr unsigned char CLASS_LOWER = 2;
inline constexpr unsigned char CLASS_DIGIT = 4;
inline constexpr unsigned char CLASS_NUL = 8;

struct CharSet {
  char* included;  // zero-terminated, or null; owned
  char* excluded;  // zero-terminated, or null; owned
  unsigned char classes;
};

CharSet* charset_parse(const char* text, ErrorMessage& message);
void charset_free(CharSet* set);
bool charset_contains(unsigned char c, const CharSet* set);
CharSet* charset_union(const CharSet* a, const CharSet* b, ErrorMessage& message);
CharSet* charset_difference(const CharSet* a, const CharSet* b, ErrorMessage& message);
void charset_augment(CharSet* a, const CharSet* b, ErrorMessage& message);
void charset_diminish(CharSet* a, const CharSet* b, ErrorMessage& message);
void charset_swap(CharSet* a, CharSet* b);

bool in_list(unsigned char c, const char* list);
int hex_digit_value(unsigned char c);

}  // namespace kox
