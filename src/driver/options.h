// The option table: one row for each option letter and option word, in
// the order the help text lists them. The parser, the tests of the help
// text, the manual page and the README, and the fuzz model of start-up
// all read it, so adding a switch is one row here, the behaviour, and its
// documentation.
#pragma once

#include <optional>
#include <span>

#include "driver/settings.h"

namespace kox {

enum class OptionKind {
  kWord,     // a whole word that asks for a print and a stop: help, version
  kCharSet,  // the letter, then =, + or -, then a set, as a whole word
  kNumber,   // the letter, then up to four digits after any leading zeros
  kSwitch,   // the letter, then nothing or 1 (on) or 0 (off)
  kTouch,    // a switch whose unset value start-up derives from fit and last
};

struct OptionRow {
  char letter;       // 0 for a word
  const char* name;  // the help text's <name> after the letter; the word itself
  OptionKind kind;
  // The one Settings field for the kind; words have none.
  long Settings::*number = nullptr;
  bool Settings::*flag = nullptr;
  std::optional<bool> Settings::*touch = nullptr;
  CharSetPtr Settings::*set = nullptr;
  long unset = 0;          // a number or switch no word has given (touch: derived)
  long alone = 0;          // the letter with no number after it
  bool extension = false;  // not in the help text; documented in the man page and README
};

// Every row, once.
std::span<const OptionRow> option_table();

// The row for a letter, or null.
const OptionRow* find_option_letter(char letter);

}  // namespace kox
