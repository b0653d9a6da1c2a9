#include "analysis/paragraph_affixes.h"

#include "analysis/affix_measure.h"

namespace kox {

// The first `hang` lines stay out of the measurement, so that a hanging
// first line or a list marker does not shorten what the rest share. E.g.
// with `hang` 1, [1. The first item text], [   continues here],
// [   and here] measures only the last two lines: prefix 3, while the
// first line keeps its own recorded prefix 0.
void choose_affixes(char* const* first, char* const* end, const LineInfo* info,
                    const CharSet& body_chars, const CharSet& quote_chars, long hang, bool body,
                    bool quote, long* first_prefix_len, long* first_suffix_len, long* prefix,
                    long* suffix) {
  long count = end - first;
  bool scan = count > hang + 1;
  long scanned_prefix = 0;
  long scanned_suffix = 0;
  if (scan && (*prefix < 0 || *suffix < 0)) {
    measure_affixes(first + hang, end, body_chars, body, 0, 0, &scanned_prefix, &scanned_suffix);
  }
  long first_prefix = info->prefix_len;
  if (count == 1 && quote) {
    // A lone line takes every quote character after its recorded prefix,
    // even up to the end of the line.
    const auto* line = reinterpret_cast<const unsigned char*>(first[0]);
    while (line[first_prefix] != 0 && charset_contains(line[first_prefix], quote_chars)) {
      ++first_prefix;
    }
  }
  *first_prefix_len = first_prefix;
  *first_suffix_len = info->suffix_len;
  if (*prefix < 0) *prefix = scan ? scanned_prefix : first_prefix;
  if (*suffix < 0) *suffix = scan ? scanned_suffix : info->suffix_len;
}

}  // namespace kox
