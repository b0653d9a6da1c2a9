// A line as the passes over a section see it: its bytes, which end in a
// zero byte that is not counted, and their number.
#pragma once

namespace kox {

struct TextLine {
  char* text;
  long length;  // bytes, without the terminating zero
};

// The lines [first, end), e.g. those of one paragraph.
struct LineSpan {
  const TextLine* first;
  const TextLine* end;
};

}  // namespace kox
