// The entry fuzz check: the whole program on a fuzzer-chosen environment,
// option words and text, run twice. The reference run reads the text at
// once; the second reads it in small pieces, may have its N-th allocation
// fail, and may lose its input to a failed read at the end. Both write
// into a file that takes a fuzzer-chosen number of bytes and then fails,
// like a full disk. Checked: no leak; a run that filled the room ends
// with status 1 and its report on standard error; without a failed
// allocation or read the second run is the reference run byte for byte;
// with one it ends with status 1 and the report of a fault it met ("Out
// of memory.", "Cannot read standard input." or "Cannot write standard
// output."), and the text before that report is a prefix of the
// reference output (when the disk filled during a report on standard
// output, the start that fitted may end the text). Runs whose line breaking would be slow at great
// widths, which the performance work is to bound, are left out for now
// (entry_check.cpp says which).
//
// Input: the layout of fuzz_input.h, with these control bytes:
//   [1] the allocation to fail (failing_allocation: 0 none, up to 64644);
//   [2] the pieces: bits 0-3 plus 1, times 16 to the power of bits 5-6,
//       bytes at a time (1 to 65536); bit 4: the read fails at the end;
//   [3] the room for the output in pages of 4096 bytes; 0 is 256 (1 MiB).
// Example: control bytes 00 05 03 00 make the fifth allocation fail and
// deliver the text 4 bytes at a time, with 1 MiB of room; 00 00 33 02
// deliver it 64 bytes at a time (0x33: 3 + 1 = 4, times 16), fail the read
// at the end, and leave 8192 bytes of room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kox::fuzz {

// "" when both runs behaved; else what went wrong.
std::string check_entry(const std::uint8_t* data, std::size_t size);

}  // namespace kox::fuzz
