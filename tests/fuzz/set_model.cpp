/*
 * Reads the set string syntax into 256 membership bits. Each byte other than an underscore stands
 * for itself. An underscore starts an escape naming one character, the range A to Z, a to z or 0
 * to 9, or a byte from two hex digits. A trailing underscore, an unknown escape or a short or
 * non-hex `_x` makes the whole string bad.
 */
#include "fuzz/set_model.h"

namespace kox::fuzz {

namespace {

void add_range(Members& members, unsigned char first, unsigned char last) {
  // The counter is wider than a byte, so a range ending at 255 would still stop.
  for (unsigned c = first; c <= last; ++c) members.set(c);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Members> model_parse(std::string_view text) {
  Members members;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '_') {
      members.set(static_cast<unsigned char>(text[i]));
      continue;
    }
    // A lone underscore at the end is bad syntax.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '_':
        members.set('_');
        break;
      case 's':
        members.set(' ');
        break;
      case 'b':
        members.set('\\');
        break;
      case 'q':
        members.set('\'');
        break;
      case 'Q':
        members.set('"');
        break;
      case 'A':
        add_range(members, 'A', 'Z');
        break;
      case 'a':
        add_range(members, 'a', 'z');
        break;
      case '0':
        add_range(members, '0', '9');
        break;
      case 'x': {
        // Two characters must follow the x: "_x4" at the end of the text is bad.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hex_value(text[i + 1]);
        int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // The value is 0 to 255; "_x41" sets 65.
        members.set(static_cast<unsigned>(high * 16 + low));
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  // An empty string names the empty set.
  return members;
}

}  // namespace kox::fuzz
