// A line as the passes over a section see it: its bytes, which end in a
// zero byte that is not counted, and their number.
#pragma once

#include <cstdint>

namespace kox {

// A line's text pointer at 4-byte alignment, so that a line takes 12 bytes
// instead of 16: a section keeps one for each of its lines.
using LineText [[gnu::aligned(4)]] = char*;

struct TextLine {
  LineText text;
  // Bytes, without the terminating zero: a section holds no line of 2^31
  // bytes or more.
  std::int32_t length;
};

static_assert(sizeof(TextLine) == 12);

// The lines [first, end), e.g. those of one paragraph.
struct LineSpan {
  const TextLine* first;
  const TextLine* end;
};

}  // namespace kox
