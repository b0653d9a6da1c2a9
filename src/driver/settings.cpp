/*
 * Applies one option word, from KOXINIT or the command line, to a Settings record. parse_option
 * tries, in order, the two whole words, a character-set word, a leading bare number, and then a
 * run of letters, each optionally followed by digits. Each letter goes through its table row's
 * member pointer, and any rejection goes through bad_argument, which also asks for the help text.
 */
#include "driver/settings.h"

#include <cstring>

#include "driver/options.h"

namespace kox {

namespace {

// Applies a letter and the number after it (-1 when absent); false for a
// letter that names no option given this way, or a switch value above 1.
bool apply_letter(char letter, long number, Settings& s) {
  const OptionRow* row = find_option_letter(letter);
  if (row == nullptr) return false;
  bool given = number >= 0;
  // A number option takes its digits, or the row's `alone` value when none follow.
  if (row->kind == OptionKind::kNumber) {
    s.*row->number = given ? number : row->alone;
    return true;
  }
  // Only 0 and 1 name a switch state, so "j2" is rejected.
  if (number > 1) return false;
  bool on = given ? number == 1 : row->alone == 1;
  if (row->kind == OptionKind::kSwitch) {
    s.*row->flag = on;
    return true;
  }
  if (row->kind == OptionKind::kTouch) {
    s.*row->touch = on;
    return true;
  }
  // A set letter inside a run of letters, as in "jB", falls through to here.
  return false;  // a set letter stands only at the start of a word
}

// rest[0] is the set letter and rest[1] the operator, already checked by the caller; the set
// itself starts at rest+2. Any operator other than + or - means =.
bool apply_set_word(const OptionRow& row, const char* rest, Settings& s, ErrorMessage& message) {
  CharSet& target = *(s.*row.set);
  char op = rest[1];
  CharSetPtr given = charset_parse(rest + 2, message);
  if (given == nullptr) return false;
  if (op == '+') return charset_augment(target, *given, message);
  if (op == '-') return charset_diminish(target, *given, message);
  charset_swap(target, *given);
  return true;
}

// The message's leading text, whose length also decides how much of the word fits after it.
constexpr char kBadArgument[] = "Bad argument: ";

// The most of a word that the message quotes: all that fits.
constexpr int kQuotedWord = error_room_after(kBadArgument);

// Always false, for `return bad_argument(...)`.
bool bad_argument(const char* word, bool& help, ErrorMessage& message) {
  // The precision prints at most kQuotedWord bytes, so a long word is cut rather than overflowing
  // the message.
  error_set(message, "%s%.*s\n", kBadArgument, kQuotedWord, word);
  help = true;
  return false;
}

}  // namespace

int digit_value(char c) {
  // NUL and every other non-digit give -1, so the digit loops stop at the end of the word.
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

bool parse_decimal(const char* text, long& number) {
  // With no digit here, `number` keeps the caller's -1, which marks the number as absent.
  if (digit_value(*text) < 0) return true;
  long value = 0;
  for (; digit_value(*text) >= 0; ++text) {
    // The check comes before the next digit is added, so 9999 passes but "12345" fails at its
    // fifth digit. Leading zeros keep the value at 0, so "00042" gives 42.
    if (value > 999) return false;
    value = value * 10 + digit_value(*text);
  }
  number = value;
  return true;
}

bool parse_option(const char* word, Settings& settings, bool& help, bool& version,
                  ErrorMessage& message) {
  const char* rest = word[0] == '-' ? word + 1 : word;
  for (const OptionRow& row : option_table()) {
    if (row.kind == OptionKind::kWord && std::strcmp(rest, row.name) == 0) {
      (std::strcmp(row.name, "help") == 0 ? help : version) = true;
      return true;
    }
  }
  const OptionRow* set_row = find_option_letter(rest[0]);
  if (set_row != nullptr && set_row->kind == OptionKind::kCharSet) {
    if (rest[1] != '=' && rest[1] != '+' && rest[1] != '-') {
      return bad_argument(word, help, message);
    }
    return apply_set_word(*set_row, rest, settings, message);
  }
  const char* p = rest;
  if (digit_value(*p) >= 0) {
    long number = -1;
    if (!parse_decimal(p, number)) return bad_argument(word, help, message);
    // A bare leading number is a prefix up to 8 and a width above that: "4" sets prefix 4, "72j"
    // sets width 72 and then turns j on.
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
