// The character-set fuzz check: sets parsed from fuzzer-chosen strings and
// changed by fuzzer-chosen operations, each result compared byte by byte
// with the membership model, under an optional failing allocation.
//
// Input: a control byte (the allocation to fail, see failing_allocation),
// then four set strings separated by NUL bytes, then, after the fourth
// NUL, one byte per operation: bits 0-2 the operation, bits 3-4 set a,
// bits 5-6 set b. Operations 0 to 7: a = a | b, a = a - b (new sets, both
// inputs checked unchanged), augment a by b, diminish a by b, swap a and
// b, a = b | a, a = b - a, augment b by a. Example: the bytes
// 00 "_a" 00 "x" 00 00 00 09 say: sets [_a] and [x], two empty sets, then
// operation 09 = 1 | (1 << 3): set 1 becomes [x] minus set 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kox::fuzz {

// "" when every set agreed with the model; else what went wrong.
std::string check_char_sets(const std::uint8_t* data, std::size_t size);

}  // namespace kox::fuzz
