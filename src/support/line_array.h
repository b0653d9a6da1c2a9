// Line arrays: a null-terminated array of separately allocated,
// zero-terminated strings, all made with allocate_bytes.
#pragma once

namespace kox {

// Releases every string up to the terminator, then the array.
void free_line_array(char** lines);

// Position of the terminating null pointer.
char** line_array_end(char** lines);

}  // namespace kox
