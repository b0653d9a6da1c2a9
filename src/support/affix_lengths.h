// Lengths of the prefix and suffix that lines share, in bytes: a prefix
// counted from the start of a line, a suffix back from its end.
#pragma once

namespace kox {

struct AffixLengths {
  long prefix = 0;
  long suffix = 0;
};

// The four lengths a paragraph is reformatted with: those of its first
// line, and those chosen for the paragraph as a whole. They count bytes,
// or characters in the UTF-8 mode, where the columns that the chosen
// prefix and suffix take on the screen are kept too (in the byte mode
// they are the lengths).
struct ParagraphAffixes {
  long first_prefix_len = 0;
  long first_suffix_len = 0;
  long prefix = 0;
  long suffix = 0;
  long prefix_columns = 0;
  long suffix_columns = 0;
  // A list item under m: `prefix` reaches to the item's text, and every
  // line after the first keeps only the first line's share of it (the
  // leader it shares with them) and spaces up to `prefix`.
  bool item = false;
};

}  // namespace kox
