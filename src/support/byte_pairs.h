// Finds two given bytes side by side: the structure rules look for a gap
// of two spaces and for a comment's close in every line, and most lines
// hold neither.
#pragma once

namespace kox {

// The first position in [p, end) where `first` stands with `second` right
// after it (both before `end`), or `end` when there is none. E.g. in
// [a  b] the pair of spaces is at 1; in [a */] the pair [*/] is at 2.
const char* find_pair(const char* p, const char* end, char first, char second);

}  // namespace kox
