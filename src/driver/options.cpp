/*
 * Holds the option table and the two lookups over it. Word rows have letter 0 and are matched by
 * name elsewhere; every other row is found by its letter, and its member pointer says which
 * Settings field an option writes. Each letter appears in one row only, so a letter search has a
 * single answer.
 */
#include "driver/options.h"

namespace kox {

namespace {

using enum OptionKind;

// Rows follow help-text order, with the extension rows last. For a number, `alone` is what the
// bare letter sets: "w" gives width 79, "w60" gives 60, and a bare "p" or "s" puts back -1, not
// given. For a switch or touch, `alone` of 1 means the bare letter turns it on.
constexpr OptionRow kOptions[] = {
    {.letter = 0, .name = "help", .kind = kWord},
    {.letter = 0, .name = "version", .kind = kWord},
    {.letter = 'B', .name = "set", .kind = kCharSet, .set = &Settings::body_chars},
    {.letter = 'P', .name = "set", .kind = kCharSet, .set = &Settings::protective_chars},
    {.letter = 'Q', .name = "set", .kind = kCharSet, .set = &Settings::quote_chars},
    {.letter = 'h',
     .name = "hang",
     .kind = kNumber,
     .number = &Settings::hang,
     .unset = 0,
     .alone = 1},
    {.letter = 'p',
     .name = "prefix",
     .kind = kNumber,
     .number = &Settings::prefix,
     .unset = -1,
     .alone = -1},
    {.letter = 'r',
     .name = "repeat",
     .kind = kNumber,
     .number = &Settings::repeat,
     .unset = 0,
     .alone = 3},
    {.letter = 's',
     .name = "suffix",
     .kind = kNumber,
     .number = &Settings::suffix,
     .unset = -1,
     .alone = -1},
    {.letter = 'T',
     .name = "Tab",
     .kind = kNumber,
     .number = &Settings::Tab,
     .unset = 1,
     .alone = 8},
    {.letter = 'w',
     .name = "width",
     .kind = kNumber,
     .number = &Settings::width,
     .unset = 72,
     .alone = 79},
    {.letter = 'b', .name = "body", .kind = kSwitch, .flag = &Settings::body, .alone = 1},
    {.letter = 'c', .name = "cap", .kind = kSwitch, .flag = &Settings::cap, .alone = 1},
    {.letter = 'd', .name = "div", .kind = kSwitch, .flag = &Settings::div, .alone = 1},
    {.letter = 'E', .name = "Err", .kind = kSwitch, .flag = &Settings::Err, .alone = 1},
    {.letter = 'e', .name = "expel", .kind = kSwitch, .flag = &Settings::expel, .alone = 1},
    {.letter = 'f', .name = "fit", .kind = kSwitch, .flag = &Settings::fit, .alone = 1},
    {.letter = 'g', .name = "guess", .kind = kSwitch, .flag = &Settings::guess, .alone = 1},
    {.letter = 'i', .name = "invis", .kind = kSwitch, .flag = &Settings::invis, .alone = 1},
    {.letter = 'j', .name = "just", .kind = kSwitch, .flag = &Settings::just, .alone = 1},
    {.letter = 'l', .name = "last", .kind = kSwitch, .flag = &Settings::last, .alone = 1},
    {.letter = 'q', .name = "quote", .kind = kSwitch, .flag = &Settings::quote, .alone = 1},
    {.letter = 'R', .name = "Report", .kind = kSwitch, .flag = &Settings::Report, .alone = 1},
    {.letter = 't', .name = "touch", .kind = kTouch, .touch = &Settings::touch, .alone = 1},
    {.letter = 'u',
     .name = "utf8",
     .kind = kSwitch,
     .flag = &Settings::utf8,
     .alone = 1,
     .extension = true},
    {.letter = 'm',
     .name = "structure",
     .kind = kSwitch,
     .flag = &Settings::structure,
     .alone = 1,
     .extension = true},
    {.letter = 'k',
     .name = "keep_words",
     .kind = kSwitch,
     .flag = &Settings::keep_words,
     .alone = 1,
     .extension = true},
    {.letter = 'n',
     .name = "check",
     .kind = kSwitch,
     .flag = &Settings::check,
     .alone = 1,
     .extension = true},
    {.letter = 'x',
     .name = "source",
     .kind = kNumber,
     .number = &Settings::source,
     .unset = 0,
     .alone = 1,
     .extension = true},
};

}  // namespace

// A view over the whole constant table, so callers walk every row without copying it.
std::span<const OptionRow> option_table() {
  return kOptions;
}

const OptionRow* find_option_letter(char letter) {
  // Word rows carry letter 0, so without this guard the NUL that ends an empty word would match
  // the help row.
  if (letter == 0) return nullptr;
  for (const OptionRow& row : kOptions) {
    if (row.letter == letter) return &row;
  }
  return nullptr;
}

}  // namespace kox
