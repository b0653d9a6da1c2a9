#include "formatter/unit_breaking.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "formatter/line_breaking.h"
#include "support/item_array.h"

namespace kox {

namespace {

// Breaks `run`, units taken as a paragraph of their own, and sets the
// break of each line's first word: unit k of the run is unit from + k,
// whose first word is firsts[from + k]; `after` is the word that follows
// the run (the word count at the end).
bool break_run(WordList& words, WordList& run, const ItemArray<WordIndex>& firsts, std::size_t from,
               WordIndex after, const UnitBreaking& how, ErrorMessage& message) {
  const std::size_t count = run.size();
  const bool broken =
      how.just ? break_justified(run, how.body_width, how.last, message)
               : break_lines(run, how.body_width, {.fit = how.fit, .last = how.last}, message);
  if (!broken) return false;
  for (std::size_t k = 0; k < count; k = run[k].break_at) {
    const std::size_t next = run[k].break_at;
    words[firsts[from + k]].break_at = next < count ? firsts[from + next] : after;
  }
  return true;
}

}  // namespace

bool needs_units(const WordList& words, bool glued, const UnitBreaking& how) {
  return glued || (how.keep_words && words.longest() > how.body_width);
}

// E.g. body width 10 under k, the words [ab https://x.org/long cd ef]:
// the units are the four words; the second is wider than the body, so the
// runs [ab] and [cd ef] are broken on their own, and the lines are [ab],
// [https://x.org/long] and [cd ef]. Under m with [-] glued to [ab], the
// first unit is [ab -], 4 wide, and no line begins with [-].
bool break_in_units(WordList& words, const UnitBreaking& how, ErrorMessage& message) {
  const std::size_t count = words.size();
  if (count == 0) return true;
  // The units: each takes its first word's place and extra space, and the
  // natural length of its words.
  WordList units;
  if (!units.resize(count, message)) return false;
  std::size_t unit_count = 0;
  // Some unit is kept whole on its line: a word, or glued words, longer
  // than the body.
  bool wide = how.keep_words && words.longest() > how.body_width;
  for (std::size_t k = 0; k < count; ++k) {
    const Word& w = words[k];
    if (k > 0 && (w.flags & WORD_GLUED) != 0) {
      Word& unit = units[unit_count - 1];
      // Glued words may run on over many lines: the length stops growing
      // at the most a unit can hold, which is longer than any width all
      // the same.
      const long len = unit.len + gap_before(w) + w.len;
      unit.len = static_cast<std::int32_t>(std::min<long>(len, INT32_MAX));
      wide = wide || (how.keep_words && unit.len > how.body_width);
      continue;
    }
    Word& unit = units[unit_count++];
    unit = w;
    unit.flags = w.flags & WORD_EXTRA_SPACE;
  }
  units.truncate(unit_count);
  if (!wide) {
    // The units are one run, broken where they stand; unit u begins at
    // the u-th word that is not glued.
    const bool broken =
        how.just ? break_justified(units, how.body_width, how.last, message)
                 : break_lines(units, how.body_width, {.fit = how.fit, .last = how.last}, message);
    if (!broken) return false;
    std::size_t line_start = 0;                 // the first word of the line being found
    std::size_t next_line = units[0].break_at;  // the unit that begins the next line
    for (std::size_t k = 1, u = 1; k < count; ++k) {
      if ((words[k].flags & WORD_GLUED) != 0) continue;
      if (u == next_line) {
        words[line_start].break_at = static_cast<WordIndex>(k);
        line_start = k;
        next_line = units[u].break_at;
      }
      ++u;
    }
    words[line_start].break_at = static_cast<WordIndex>(count);
    return true;
  }
  ItemArray<WordIndex> firsts;  // each unit's first word
  if (!firsts.reserve(unit_count, message)) return false;
  for (std::size_t k = 0; k < count; ++k) {
    if (k == 0 || (words[k].flags & WORD_GLUED) == 0) {
      firsts.push_back(static_cast<WordIndex>(k), message);  // room was reserved
    }
  }
  WordList run;
  std::size_t from = 0;
  for (std::size_t u = 0; u <= unit_count; ++u) {
    const bool kept = u < unit_count && how.keep_words && units[u].len > how.body_width;
    if (u < unit_count && !kept) continue;
    const WordIndex at = u < unit_count ? firsts[u] : static_cast<WordIndex>(count);
    if (u > from) {
      run.clear();
      if (!run.resize(u - from, message)) return false;
      for (std::size_t k = 0; k < u - from; ++k) run[k] = units[from + k];
      if (!break_run(words, run, firsts, from, at, how, message)) return false;
    }
    if (kept) {
      Word& first = words[firsts[u]];
      first.flags |= WORD_KEPT_WHOLE;
      first.break_at = u + 1 < unit_count ? firsts[u + 1] : static_cast<WordIndex>(count);
    }
    from = u + 1;
  }
  return true;
}

}  // namespace kox
