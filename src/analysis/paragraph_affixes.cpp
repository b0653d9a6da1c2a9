#include "analysis/paragraph_affixes.h"

#include "analysis/affix_measure.h"

namespace kox {

// The first `hang` lines stay out of the measurement, so that a hanging
// first line or a list marker does not shorten what the rest share. E.g.
// with `hang` 1, [1. The first item text], [   continues here],
// [   and here] measures only the last two lines: prefix 3, while the
// first line keeps its own recorded prefix 0.
ParagraphAffixes choose_affixes(char* const* first, char* const* end, const LineInfo& info,
                                const CharSet& body_chars, const CharSet& quote_chars, long hang,
                                bool body, bool quote, AffixLengths given) {
  long count = end - first;
  bool scan = count > hang + 1;
  AffixLengths scanned;
  if (scan && (given.prefix < 0 || given.suffix < 0)) {
    scanned = measure_affixes(first + hang, end, body_chars, body, AffixLengths{});
  }
  long first_prefix = info.prefix_len;
  if (count == 1 && quote) {
    // A lone line takes every quote character after its recorded prefix,
    // even up to the end of the line.
    const auto* line = reinterpret_cast<const unsigned char*>(first[0]);
    while (line[first_prefix] != 0 && charset_contains(line[first_prefix], quote_chars)) {
      ++first_prefix;
    }
  }
  ParagraphAffixes chosen{first_prefix, info.suffix_len, given.prefix, given.suffix};
  if (chosen.prefix < 0) chosen.prefix = scan ? scanned.prefix : first_prefix;
  if (chosen.suffix < 0) chosen.suffix = scan ? scanned.suffix : info.suffix_len;
  return chosen;
}

}  // namespace kox
