#include "driver/settings.h"

#include <cstring>

namespace kox {

namespace {

struct NumberOption {
  char letter;
  long Settings::*field;
  long absent;  // the value when no number follows the letter
};

constexpr NumberOption kNumberOptions[] = {
    {'h', &Settings::hang, 1},    {'p', &Settings::prefix, -1}, {'r', &Settings::repeat, 3},
    {'s', &Settings::suffix, -1}, {'T', &Settings::Tab, 8},     {'w', &Settings::width, 79},
};

struct SwitchOption {
  char letter;
  bool Settings::*field;
};

// `touch` is left out: its default depends on others, so it is optional.
constexpr SwitchOption kSwitchOptions[] = {
    {'b', &Settings::body},  {'c', &Settings::cap},   {'d', &Settings::div},
    {'E', &Settings::Err},   {'e', &Settings::expel}, {'f', &Settings::fit},
    {'g', &Settings::guess}, {'i', &Settings::invis}, {'j', &Settings::just},
    {'l', &Settings::last},  {'q', &Settings::quote}, {'R', &Settings::Report},
    {'u', &Settings::utf8},
};

// Applies a letter and the number after it (-1 when absent); false for a
// letter that names no option or a switch value above 1.
bool apply_letter(char letter, long number, Settings& s) {
  bool given = number >= 0;
  for (const NumberOption& option : kNumberOptions) {
    if (option.letter != letter) continue;
    s.*option.field = given ? number : option.absent;
    return true;
  }
  if (number > 1) return false;
  bool on = !given || number == 1;
  if (letter == 't') {
    s.touch = on;
    return true;
  }
  for (const SwitchOption& option : kSwitchOptions) {
    if (option.letter != letter) continue;
    s.*option.field = on;
    return true;
  }
  return false;
}

bool apply_set_word(const char* rest, Settings& s, ErrorMessage& message) {
  CharSet& target = rest[0] == 'B'   ? *s.body_chars
                    : rest[0] == 'P' ? *s.protective_chars
                                     : *s.quote_chars;
  char op = rest[1];
  CharSetPtr given = charset_parse(rest + 2, message);
  if (given == nullptr) return false;
  if (op == '+') return charset_augment(target, *given, message);
  if (op == '-') return charset_diminish(target, *given, message);
  charset_swap(target, *given);
  return true;
}

// The most of a word that the bad-argument message quotes: with the 14
// bytes before it, the newline and the terminator it fills the 163.
constexpr int kQuotedWord = 147;

// Always false, for `return bad_argument(...)`.
bool bad_argument(const char* word, bool& help, ErrorMessage& message) {
  error_set(message, "Bad argument: %.*s\n", kQuotedWord, word);
  help = true;
  return false;
}

}  // namespace

int digit_value(char c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

bool parse_decimal(const char* text, long& number) {
  if (digit_value(*text) < 0) return true;
  long value = 0;
  for (; digit_value(*text) >= 0; ++text) {
    if (value > 999) return false;
    value = value * 10 + digit_value(*text);
  }
  number = value;
  return true;
}

bool parse_option(const char* word, Settings& settings, bool& help, bool& version,
                  ErrorMessage& message) {
  const char* rest = word[0] == '-' ? word + 1 : word;
  if (std::strcmp(rest, "help") == 0) {
    help = true;
    return true;
  }
  if (std::strcmp(rest, "version") == 0) {
    version = true;
    return true;
  }
  if (rest[0] == 'B' || rest[0] == 'P' || rest[0] == 'Q') {
    if (rest[1] != '=' && rest[1] != '+' && rest[1] != '-') {
      return bad_argument(word, help, message);
    }
    return apply_set_word(rest, settings, message);
  }
  const char* p = rest;
  if (digit_value(*p) >= 0) {
    long number = -1;
    if (!parse_decimal(p, number)) return bad_argument(word, help, message);
    if (number <= 8) {
      settings.prefix = number;
    } else {
      settings.width = number;
    }
  }
  for (;;) {
    while (digit_value(*p) >= 0) ++p;
    if (*p == 0) return true;
    char letter = *p++;
    long number = -1;
    if (!parse_decimal(p, number) || !apply_letter(letter, number, settings)) {
      return bad_argument(word, help, message);
    }
  }
}

}  // namespace kox
