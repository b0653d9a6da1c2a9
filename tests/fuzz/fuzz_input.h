// The input layout of the fuzz targets that run kox, and what they share:
// the environment the entry operation reads, and a failing-allocation
// number that one byte can reach far with.
//
// Layout: four control bytes, then fields separated by NUL bytes:
//
//   control[0..3]  KOXINIT  \0  KOXBODY  \0  KOXPROTECT  \0  KOXQUOTE  \0  ARGS  \0  TEXT
//
// Bit i of control[0] says whether the i-th environment variable is set
// (an unset one keeps its field, which is then unused); the other control
// bytes are the target's own. ARGS holds the arguments separated by
// newlines (an empty field gives none), and TEXT is everything after the
// fifth NUL byte, NUL bytes included. Missing bytes and fields count
// as zero and empty. Example: the bytes
//
//   03 00 00 00  "w30"  00  "_a"  00  00  00  "j\nq"  00  "a b\n"
//
// set KOXINIT to "w30" and KOXBODY to "_a" (KOXPROTECT and KOXQUOTE are
// unset), and run `kox j q` on the text "a b\n".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/entry.h"

namespace kox::fuzz {

inline constexpr std::size_t kControlBytes = 4;

struct FuzzRun {
  unsigned char control[kControlBytes] = {};
  std::optional<std::string> env[4];  // KOXINIT, KOXBODY, KOXPROTECT, KOXQUOTE
  std::vector<std::string> args;
  std::string text;

  // The program name, the arguments and the closing null entry; valid
  // while the run lives.
  std::vector<const char*> argv() const;
  // Looks the variables up in this run.
  Environment environment() const;
};

FuzzRun decode_run(const std::uint8_t* data, std::size_t size);

// The allocation to fail, from one control byte: 0 is none, 1 to 128 are
// themselves, and above that the steps grow, so that the failure can also
// fall deep into a long text: 129 is 132, 130 is 144, 255 is 64644.
long failing_allocation(unsigned char byte);

}  // namespace kox::fuzz
