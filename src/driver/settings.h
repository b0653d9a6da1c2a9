// Every option value of a run, and the option word syntax shared by
// KOXINIT and the command line.
#pragma once

#include <optional>

#include "support/char_set.h"
#include "support/error_message.h"

namespace kox {

// The fields take the options' long names in the help text, capitals
// included: there `Tab`, `Err` and `Report` are spelt with a capital
// because their letters (T, E, R) are upper case.
struct Settings {
  CharSetPtr body_chars;
  CharSetPtr protective_chars;
  CharSetPtr quote_chars;
  long hang = 0;
  long prefix = -1;  // -1: not given
  long repeat = 0;
  long suffix = -1;  // -1: not given
  long Tab = 1;
  long width = 72;
  bool body = false;
  bool cap = false;
  bool div = false;
  bool Err = false;
  bool expel = false;
  bool fit = false;
  bool guess = false;
  bool invis = false;
  bool just = false;
  bool keep_words = false;  // a word longer than the body width stands whole on a line of its own
  bool last = false;
  bool quote = false;
  bool Report = false;
  bool structure = false;     // keep lists, code, tables and the like, and CR LF line ends
  std::optional<bool> touch;  // not given: start-up derives it from fit and last
  bool utf8 = false;          // read the text as UTF-8: characters and display columns
  bool check = false;         // write no text; report the first line that would change
  long source = 0;  // a source file: re-flow its comments alone (a SourceLanguage; 0: off)
};

// Applies one option word; false after writing the message. A bad word
// asks for the help text as well.
bool parse_option(const char* word, Settings& settings, bool& help, bool& version,
                  ErrorMessage& message);

// Reads the number at the start of `text`. True on success; `number` is
// written only when the text begins with a digit. Accepts 0 to 9999.
bool parse_decimal(const char* text, long& number);

int digit_value(char c);

}  // namespace kox
