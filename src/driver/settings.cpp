#include "driver/settings.h"

#include <cstring>

namespace kox {

namespace {

int* boolean_field(char letter, Settings& s) {
  switch (letter) {
    case 'b':
      return &s.body;
    case 'c':
      return &s.cap;
    case 'd':
      return &s.div;
    case 'E':
      return &s.Err;
    case 'e':
      return &s.expel;
    case 'f':
      return &s.fit;
    case 'g':
      return &s.guess;
    case 'i':
      return &s.invis;
    case 'j':
      return &s.just;
    case 'l':
      return &s.last;
    case 'q':
      return &s.quote;
    case 'R':
      return &s.Report;
    case 't':
      return &s.touch;
    default:
      return nullptr;
  }
}

// Applies a letter and the number after it (-1 when absent); false for a
// letter that names no option or a boolean value above 1.
bool apply_letter(char letter, long number, Settings& s) {
  bool given = number >= 0;
  switch (letter) {
    case 'h':
      s.hang = given ? number : 1;
      return true;
    case 'p':
      s.prefix = number;
      return true;
    case 'r':
      s.repeat = given ? number : 3;
      return true;
    case 's':
      s.suffix = number;
      return true;
    case 'T':
      s.Tab = given ? number : 8;
      return true;
    case 'w':
      s.width = given ? number : 79;
      return true;
    default:
      break;
  }
  int* field = boolean_field(letter, s);
  if (field == nullptr || number > 1) return false;
  *field = given ? static_cast<int>(number) : 1;
  return true;
}

void apply_set_word(const char* rest, Settings& s, ErrorMessage& message) {
  CharSet& target = rest[0] == 'B'   ? *s.body_chars
                    : rest[0] == 'P' ? *s.protective_chars
                                     : *s.quote_chars;
  char op = rest[1];
  CharSetPtr given = charset_parse(rest + 2, message);
  if (given == nullptr) return;
  if (op == '=') {
    charset_swap(target, *given);
  } else if (op == '+') {
    charset_augment(target, *given, message);
  } else {
    charset_diminish(target, *given, message);
  }
}

void bad_argument(const char* word, int& help, ErrorMessage& message) {
  error_set(message, "Bad argument: %.*s\n", 147, word);
  help = 1;
}

}  // namespace

int digit_value(char c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

bool parse_decimal(const char* text, long* number) {
  if (digit_value(*text) < 0) return true;
  long value = 0;
  for (; digit_value(*text) >= 0; ++text) {
    if (value > 999) return false;
    value = value * 10 + digit_value(*text);
  }
  *number = value;
  return true;
}

void parse_option(const char* word, Settings& settings, int& help, int& version,
                  ErrorMessage& message) {
  error_clear(message);
  const char* rest = word[0] == '-' ? word + 1 : word;
  if (std::strcmp(rest, "help") == 0) {
    help = 1;
    return;
  }
  if (std::strcmp(rest, "version") == 0) {
    version = 1;
    return;
  }
  if (rest[0] == 'B' || rest[0] == 'P' || rest[0] == 'Q') {
    if (rest[1] != '=' && rest[1] != '+' && rest[1] != '-') {
      bad_argument(word, help, message);
      return;
    }
    apply_set_word(rest, settings, message);
    return;
  }
  const char* p = rest;
  if (digit_value(*p) >= 0) {
    long number = -1;
    if (!parse_decimal(p, &number)) {
      bad_argument(word, help, message);
      return;
    }
    if (number <= 8) {
      settings.prefix = number;
    } else {
      settings.width = number;
    }
  }
  for (;;) {
    while (digit_value(*p) >= 0) ++p;
    if (*p == 0) return;
    char letter = *p++;
    long number = -1;
    if (!parse_decimal(p, &number) || !apply_letter(letter, number, settings)) {
      bad_argument(word, help, message);
      return;
    }
  }
}

}  // namespace kox
