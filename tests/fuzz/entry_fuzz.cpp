// libFuzzer target: the whole program on fuzzer-chosen environment values,
// option words and text, under faults (see entry_check.h). A fault that
// the check finds aborts, so that libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/entry_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string fault = kox::fuzz::check_entry(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "kox fuzz check failed: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
