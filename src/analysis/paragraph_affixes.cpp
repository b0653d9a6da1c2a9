#include "analysis/paragraph_affixes.h"

#include "analysis/affix_measure.h"

namespace kox {

// The first `hang` lines stay out of the measurement, so that a hanging
// first line or a list marker does not shorten what the rest share. E.g.
// with `hang` 1, [1. The first item text], [   continues here],
// [   and here] measures only the last two lines: prefix 3, while the
// first line keeps its own recorded prefix 0.
ParagraphAffixes choose_affixes(const TextLine* first, const TextLine* end, const LineInfo& info,
                                const AffixOptions& options) {
  long count = end - first;
  bool scan = count > options.hang + 1;
  AffixLengths scanned;
  if (scan && (options.prefix < 0 || options.suffix < 0)) {
    scanned = measure_affixes(first + options.hang, end, options.body_chars, options.body,
                              AffixLengths{});
  }
  long first_prefix = info.prefix_len;
  if (count == 1 && options.quote) {
    // A lone line takes every quote character after its recorded prefix,
    // even up to the end of the line.
    const auto* line = reinterpret_cast<const unsigned char*>(first->text);
    while (first_prefix < first->length && options.quote_chars.contains(line[first_prefix])) {
      ++first_prefix;
    }
  }
  ParagraphAffixes chosen{first_prefix, info.suffix_len, options.prefix, options.suffix};
  if (chosen.prefix < 0) chosen.prefix = scan ? scanned.prefix : first_prefix;
  if (chosen.suffix < 0) chosen.suffix = scan ? scanned.suffix : info.suffix_len;
  return chosen;
}

}  // namespace kox
