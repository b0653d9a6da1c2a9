// A model of character sets for the fuzz targets to check kox against:
// each set is its 256 membership bits, and the string syntax is read here
// on its own, without any of kox's set code.
#pragma once

#include <bitset>
#include <optional>
#include <string_view>

namespace kox::fuzz {

using Members = std::bitset<256>;

// The members that a set string names, or nothing when its syntax is bad.
// Example: "a_x41_0" names a, A and the ten digits; "_x0" is bad.
std::optional<Members> model_parse(std::string_view text);

}  // namespace kox::fuzz
