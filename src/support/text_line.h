// A line as the passes over a section see it: its bytes, which end in a
// zero byte that is not counted, and their number.
#pragma once

namespace kox {

struct TextLine {
  char* text;
  long length;  // bytes, without the terminating zero
};

}  // namespace kox
