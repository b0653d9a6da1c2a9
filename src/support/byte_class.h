// Character classes decided on the unsigned byte value alone: bytes 128
// to 255 belong to no class, whatever the locale.
#pragma once

namespace kox {

constexpr bool byte_is_upper(unsigned char c) {
  return c >= 'A' && c <= 'Z';
}
constexpr bool byte_is_lower(unsigned char c) {
  return c >= 'a' && c <= 'z';
}
constexpr bool byte_is_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}
constexpr bool byte_is_letter(unsigned char c) {
  return byte_is_upper(c) || byte_is_lower(c);
}
constexpr bool byte_is_alnum(unsigned char c) {
  return byte_is_letter(c) || byte_is_digit(c);
}
constexpr bool byte_is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace kox
