// The start-up fuzz check: fuzzer-chosen environment values and option
// words, with the settings, the report, its stream and the exit status
// compared with a model of the start-up rules written here on its own.
// Input: the layout of fuzz_input.h; the control bytes other than the
// first and the text are not used (the run reads no input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kox::fuzz {

// "" when kox agreed with the model; else what went wrong.
std::string check_startup(const std::uint8_t* data, std::size_t size);

}  // namespace kox::fuzz
