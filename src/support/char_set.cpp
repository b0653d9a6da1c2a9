#include "support/char_set.h"

#include <cstring>
#include <new>
#include <utility>

#include "support/byte_class.h"
#include "support/item_buffer.h"
#include "support/memory.h"

namespace kox {

namespace {

// Owns a buffer until the end of the scope, whatever path leaves it.
struct BufferGuard {
  ItemBuffer* buffer = nullptr;
  ~BufferGuard() {
    if (buffer != nullptr) buffer_destroy(buffer);
  }
};

// Appends the terminator and copies the characters out as a new list.
char* finish_list(ItemBuffer* buffer, ErrorMessage& message) {
  char zero = 0;
  buffer_append(buffer, &zero, message);
  if (error_is_set(message)) return nullptr;
  return static_cast<char*>(buffer_to_array(buffer, message));
}

bool in_classes(unsigned char c, unsigned char classes) {
  return ((classes & CLASS_LOWER) && byte_is_lower(c)) ||
         ((classes & CLASS_UPPER) && byte_is_upper(c)) ||
         ((classes & CLASS_DIGIT) && byte_is_digit(c)) || ((classes & CLASS_NUL) && c == 0);
}

CharSet* combine(const CharSet* a, const CharSet* b, bool is_union, ErrorMessage& message) {
  auto* result = new (std::nothrow) CharSet{nullptr, nullptr, 0};
  if (result == nullptr) {
    error_out_of_memory(message);
    return nullptr;
  }
  BufferGuard included{buffer_create(1, message)};
  if (included.buffer == nullptr) {
    delete result;
    return nullptr;
  }
  BufferGuard excluded{buffer_create(1, message)};
  if (excluded.buffer == nullptr) {
    delete result;
    return nullptr;
  }
  result->classes = is_union ? (a->classes | b->classes) : (a->classes & ~b->classes);
  for (const char* list : {a->included, a->excluded, b->included, b->excluded}) {
    if (list == nullptr) continue;
    for (const char* p = list; *p != 0; ++p) {
      auto c = static_cast<unsigned char>(*p);
      bool wanted = is_union ? (charset_contains(c, a) || charset_contains(c, b))
                             : (charset_contains(c, a) && !charset_contains(c, b));
      bool covered = in_classes(c, result->classes);
      if (wanted != covered) {
        buffer_append(wanted ? included.buffer : excluded.buffer, p, message);
        if (error_is_set(message)) {
          delete result;
          return nullptr;
        }
      }
    }
  }
  char* in = finish_list(included.buffer, message);
  char* out = in == nullptr ? nullptr : finish_list(excluded.buffer, message);
  if (out == nullptr) {
    release_bytes(in);
    delete result;
    return nullptr;
  }
  result->included = in;
  result->excluded = out;
  error_clear(message);
  return result;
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

CharSet* charset_parse(const char* text, ErrorMessage& message) {
  auto* set = new (std::nothrow) CharSet{nullptr, nullptr, 0};
  if (set == nullptr) {
    error_out_of_memory(message);
    return nullptr;
  }
  BufferGuard chars{buffer_create(1, message)};
  if (chars.buffer == nullptr) {
    delete set;
    return nullptr;
  }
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
          error_set(message, "Bad charset syntax: %.*s\n", 141, text);
          delete set;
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
        error_set(message, "Bad charset syntax: %.*s\n", 141, text);
        delete set;
        return nullptr;
      }
    }
    buffer_append(chars.buffer, &c, message);
    if (error_is_set(message)) {
      delete set;
      return nullptr;
    }
  }
  set->included = finish_list(chars.buffer, message);
  if (set->included == nullptr) {
    delete set;
    return nullptr;
  }
  error_clear(message);
  return set;
}

void charset_free(CharSet* set) {
  release_bytes(set->included);
  release_bytes(set->excluded);
  delete set;
}

bool charset_contains(unsigned char c, const CharSet* set) {
  if (in_list(c, set->included)) return true;
  if (in_list(c, set->excluded)) return false;
  return in_classes(c, set->classes);
}

CharSet* charset_union(const CharSet* a, const CharSet* b, ErrorMessage& message) {
  return combine(a, b, true, message);
}

CharSet* charset_difference(const CharSet* a, const CharSet* b, ErrorMessage& message) {
  return combine(a, b, false, message);
}

void charset_augment(CharSet* a, const CharSet* b, ErrorMessage& message) {
  CharSet* result = charset_union(a, b, message);
  if (result == nullptr) return;
  charset_swap(result, a);
  charset_free(result);
}

void charset_diminish(CharSet* a, const CharSet* b, ErrorMessage& message) {
  CharSet* result = charset_difference(a, b, message);
  if (result == nullptr) return;
  charset_swap(result, a);
  charset_free(result);
}

void charset_swap(CharSet* a, CharSet* b) {
  std::swap(a->included, b->included);
  std::swap(a->excluded, b->excluded);
  std::swap(a->classes, b->classes);
}

}  // namespace kox
