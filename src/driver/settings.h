// Every option value of a run, and the option word syntax shared by
// KOXINIT and the command line.
#pragma once

#include "support/char_set.h"
#include "support/error_message.h"

namespace kox {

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
  int body = 0;
  int cap = 0;
  int div = 0;
  int Err = 0;
  int expel = 0;
  int fit = 0;
  int guess = 0;
  int invis = 0;
  int just = 0;
  int last = 0;
  int quote = 0;
  int Report = 0;
  int touch = -1;  // -1 until derived from fit and last
};

// Applies one option word; the message is empty afterwards on success.
void parse_option(const char* word, Settings& settings, int& help, int& version,
                  ErrorMessage& message);

// Reads the number at the start of `text`. True on success; *number is
// written only when the text begins with a digit. Accepts 0 to 9999.
bool parse_decimal(const char* text, long* number);

int digit_value(char c);

}  // namespace kox
