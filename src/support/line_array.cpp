#include "support/line_array.h"

#include "support/memory.h"

namespace kox {

void free_line_array(char** lines) {
  for (char** line = lines; *line != nullptr; ++line) release_bytes(*line);
  release_bytes(lines);
}

char** line_array_end(char** lines) {
  while (*lines != nullptr) ++lines;
  return lines;
}

}  // namespace kox
