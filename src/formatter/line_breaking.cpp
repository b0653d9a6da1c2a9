#include "formatter/line_breaking.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kox {

namespace {

// The candidate lines of a word are the word alone, then with the next
// word, and so on while the line fits the width. Every pass takes the
// words from the last to the first and visits each word's candidates from
// the longest down, so that it can stop as soon as no shorter line can
// win. The longest candidate of word i ends at or before that of word
// i + 1 (a line from i that reaches further holds the longer line from
// i + 1), so its end is kept here and only ever moved back, instead of
// being found again by a walk from i.
//
// A line's natural length is the sum of its words' extents (gap and
// length) less the gap of its first word. E.g. width 6 and the words
// [aaa bb c]: from c the longest line is [c] (1), from bb [bb c] (4); from
// aaa, [aaa bb c] would be 8, so the end moves back one word: [aaa bb]
// (6).
class Window {
 public:
  // The longest candidate of word `first`, found by adding words to it.
  Window(const WordList& words, long width, std::size_t first)
      : words_(words), width_(width), first_(first), stop_(first) {
    const long limit = width + gap_before(words[first]);
    while (stop_ < words.size() && span_ + words[stop_].extent <= limit) {
      span_ += words[stop_].extent;
      ++stop_;
    }
  }

  // Moves to the word before: the line grows by that word at the front
  // and loses words at the end until it fits again.
  void step_back() {
    --first_;
    if (stop_ == first_ + 1) span_ = 0;  // the word after did not fit alone
    span_ += words_[first_].extent;
    const long limit = width_ + gap_before(words_[first_]);
    // Mostly no word, one or two leave: those are taken without a branch
    // that depends on the words, any more in the loop. A word leaves when
    // the line is too long; its extent is subtracted under a mask. (After
    // the first, the line may be empty, and nothing leaves it then.)
    long leaves = span_ > limit ? 1 : 0;
    span_ -= words_[stop_ - 1].extent & -leaves;
    stop_ -= static_cast<std::size_t>(leaves);
    leaves = span_ > limit ? 1 : 0;
    span_ -= words_[stop_ - 1 + (stop_ == first_ ? 1 : 0)].extent & -leaves;
    stop_ -= static_cast<std::size_t>(leaves);
    while (span_ > limit) {
      --stop_;
      span_ -= words_[stop_].extent;
    }
  }

  // Just past the last word of the longest candidate; the first word
  // itself when the word alone is longer than the width.
  std::size_t stop() const { return stop_; }
  // The natural length of the longest candidate.
  long length() const { return span_ - gap_before(words_[first_]); }

 private:
  const WordList& words_;
  long width_;
  std::size_t first_;
  std::size_t stop_;
  long span_ = 0;  // the extents of the words [first_, stop_)
};

// Sets every word's extent. A word longer than any width line breaking
// is given (at most 65533; the width option stops at 9999) fits no line,
// and neither does the most its extent can hold.
long set_extent(Word& w) {
  // In 32 bits, where the length is: a length is below 2^31, so the sum
  // does not wrap.
  const std::uint32_t extent =
      static_cast<std::uint32_t>(w.len) + ((w.flags & WORD_EXTRA_SPACE) != 0 ? 2 : 1);
  w.extent = static_cast<std::uint16_t>(extent < 0xFFFF ? extent : 0xFFFF);
  return w.extent;
}

void set_extents(WordList& words) {
  for (Word& w : words) set_extent(w);
}

// Word::rating and Word::break_at are the passes' two working values per
// word. Each meaning they take has its accessor below, and the passes read
// and write them through it alone; break_at ends with the meaning its name
// says, the first word of the next line (next_line()).

// rating, in bottleneck() and break_justified()'s first pass: two numbers
// of 32 bits. The high half is the word's value to the end: its best
// shortest line (-1 when it has none), or the least widest need of a
// justified breaking. The low half is the sum of the extents of the words
// from this one to the end, modulo 2^32: the natural length of the line
// [k, stop) is the sum of k less that of stop, less the gap of k. A
// candidate line is never longer than 2^17, so that difference, taken
// modulo 2^32, is exact. E.g. [aaa bb c] has the extents 4, 3 and 2, the
// sums 9, 5 and 2, and [aaa bb] is 9 - 2 - 1 = 6 long.
std::int64_t packed_rating(long value, std::uint32_t sum) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << 32 | sum);
}
long best_to_end(const Word& word) {
  return static_cast<long>(word.rating >> 32);
}
std::uint32_t sum_to_end(const Word& word) {
  return static_cast<std::uint32_t>(word.rating);
}

// rating: the sum of the extents of the words before this one
// (least_longest_line()).
Int64Align4& position(Word& word) {
  return word.rating;
}
// rating: the least total of the second passes from this word to the
// end, -1 when no breaking from it is allowed.
Int64Align4& total_to_end(Word& word) {
  return word.rating;
}
std::int64_t total_to_end(const Word& word) {
  return word.rating;
}
// break_at: the longest line of the breaking that bottleneck<true> found
// from this word.
WordIndex& longest_line_found(Word& word) {
  return word.break_at;
}
WordIndex longest_line_found(const Word& word) {
  return word.break_at;
}
// break_at: the least longest line of the lines before this word in
// least_longest_line()'s search, or its "not found".
WordIndex& longest_before(Word& word) {
  return word.break_at;
}
// break_at: the first word of the line after the one this word begins.
WordIndex& next_line(Word& word) {
  return word.break_at;
}

// The first pass of each method finds every word's longest candidate; it
// packs it into `break_at`, which the second pass at the same width reads
// back before it sets it, instead of finding it again. Both numbers are
// below 2^16: the length is at most the width, and every word of a line
// but the first takes two columns or more of it.
struct Longest {
  std::size_t stop;  // just past its last word
  long length;       // natural length
};

void keep_longest(Word& word, std::size_t k, std::size_t stop, long length) {
  word.break_at = static_cast<WordIndex>((stop - k) << 16 | static_cast<std::size_t>(length));
}

Longest kept_longest(const Word& word, std::size_t k) {
  return {k + (word.break_at >> 16), static_cast<long>(word.break_at & 0xFFFF)};
}

// The bottleneck at a width, and the longest line of a breaking found that
// reaches it (where that is asked for).
struct BestShortest {
  long value;
  long longest_line;
};

std::int64_t square(long x) {
  return static_cast<std::int64_t>(x) * x;
}

// Spaces the widest gap of a justified line must receive; a line of one
// word has no gap to stretch, so it needs the whole width.
long justify_need(long length, std::size_t gaps, long width) {
  if (gaps == 0) return width;
  const auto g = static_cast<long>(gaps);
  return (width - length + g - 1) / g;
}

// The words from the end that form one line (the final line) get the
// width itself, or under `last` that line's length. Each other word w
// takes the largest value min(n, rest) over its candidates, n being the
// candidate's length and rest the value of the word after it. Taken from
// the longest candidate down, n only shrinks, so once n is no more than the
// best value found, no shorter candidate can give more.
//
// Example, width 6, words [aaa bb c]. Without `last`: c 6, bb 6 ([bb c]
// fits); [aaa bb c] (8) does not fit, so aaa looks at [aaa bb], min(6, 6)
// = 6 with c's 6 after it, and [aaa], min(3, 6) = 3: result 6, lines
// [aaa bb] and [c]. Under `last` the final line counts: c 1, bb 4; aaa:
// [aaa bb] gives min(6, 1) = 1, [aaa] gives min(3, 4) = 3: result 3.
//
// Sets the words' extents on the way, or with kLongestLine (for the
// fitting search) needs them set. Each word keeps in break_at its longest
// candidate for the second pass; or, with kLongestLine, the longest line of
// a breaking found that reaches the word's value: its first line, followed
// by the breaking found for the word after it.
template <bool kLongestLine>
BestShortest bottleneck(WordList& words, long width, bool last) {
  // The fitting search sets the extents before its first use of them.
  auto extent_of = [](Word& w) -> long {
    if constexpr (kLongestLine) return w.extent;
    return set_extent(w);
  };
  const std::size_t count = words.size();
  if (count == 0) return {width, 0};
  std::uint32_t sum = 0;  // the extents of the words from `first` to the end
  std::size_t first = count;
  while (first > 0) {
    Word& w = words[first - 1];
    const long extent = extent_of(w);
    const long n = static_cast<long>(sum) + extent - gap_before(w);
    if (n > width) break;
    sum += static_cast<std::uint32_t>(extent);
    --first;
    w.rating = packed_rating(last ? n : width, sum);
    if constexpr (kLongestLine) {
      longest_line_found(w) = static_cast<WordIndex>(n);
    } else {
      keep_longest(w, first, count, n);
    }
  }
  // No candidate of the words before `first` is a final line, so every
  // longest candidate ends before the last word; `stop` is the end of the
  // longest candidate of the word after w, where that of w begins its
  // search. (Pointers, not numbers, walk the words here: they cost no
  // multiplication by the record's size.)
  Word* const all = words.begin();
  const Word* stop = all + (count - 1);
  for (Word* w = all + first; w != all;) {
    --w;
    sum += static_cast<std::uint32_t>(extent_of(*w));
    w->rating = sum;  // read below when the word alone is too long
    const std::uint32_t base = sum - static_cast<std::uint32_t>(gap_before(*w));
    auto length_to = [base](const Word* end) {
      return static_cast<long>(static_cast<std::int32_t>(base - sum_to_end(*end)));
    };
    // Mostly no word, one or two leave the line: those are taken without
    // a branch that depends on the words, any more in the loop. At w the
    // length is less than 0, so the search stops there at the latest.
    long n = length_to(stop);
    stop -= n > width ? 1 : 0;
    n = length_to(stop);
    stop -= n > width ? 1 : 0;
    n = length_to(stop);
    while (n > width) n = length_to(--stop);
    if constexpr (!kLongestLine) {
      keep_longest(*w, static_cast<std::size_t>(w - all), static_cast<std::size_t>(stop - all), n);
    }
    long best = -1;
    long line = 0;  // with kLongestLine, of the breaking found
    const Word* end = stop;
    // The two longest candidates are taken without a branch that depends
    // on their values (a candidate that cannot win changes nothing), then
    // the shorter ones while they might.
    if (end >= w + 2) {
      const long value = std::min(n, best_to_end(*end));
      const long line1 = std::max(n, static_cast<long>(longest_line_found(*end)));
      n = length_to(--end);
      const long value2 = std::min(n, best_to_end(*end));
      const long line2 = std::max(n, static_cast<long>(longest_line_found(*end)));
      best = std::max(value, value2);
      if constexpr (kLongestLine) line = value2 > value ? line2 : line1;
      n = length_to(--end);
    }
    for (; end > w && n > best; n = length_to(--end)) {
      const long following = best_to_end(*end);
      const long value = n < following ? n : following;
      if (value > best) {
        best = value;
        if constexpr (kLongestLine) line = std::max(n, static_cast<long>(longest_line_found(*end)));
      }
    }
    w->rating = packed_rating(best, sum);
    if constexpr (kLongestLine) longest_line_found(*w) = static_cast<WordIndex>(line);
  }
  return {best_to_end(words[0]), static_cast<long>(longest_line_found(words[0]))};
}

// Sets each word's position() to the sum of the extents of the words before it
// (its position), so that the natural length of the line [s, e) is the
// position of e less that of s and less the gap of s; the end of the
// paragraph, as word `count`, has the position returned.
std::int64_t set_positions(WordList& words) {
  std::int64_t sum = 0;
  for (Word& w : words) {
    position(w) = sum;
    sum += w.extent;
  }
  return sum;
}

// The intervals that least_longest_line()'s queue holds in the program:
// enough that the queue is hardly ever full.
constexpr std::size_t kQueueIntervals = 64;

// What least_longest_line() does when its queue is full: nothing in the
// program (the tests count it).
struct IgnoreFull {
  static void full() {}
};

// The least longest line L over the breakings at `width` whose counted
// lines are all `least` long or more, the final line (which must fit too)
// counting for L; -1 where there is none, that is where r(width) < least.
// A search forward from the first word over the words that can begin a
// line of such a breaking. The lines from a word s that are long and short
// enough end just before the words of one interval, and both its ends only
// move forward with s, so the words found are kept as a queue of disjoint
// intervals in order. Each word found keeps in longest_before() the least longest
// line of the lines before it, final once the search gets to it, as every
// line that ends before it begins at a word before it. Where no such
// breaking exists the search mostly dies out after some lines, having
// looked only at the words that can begin a line. The words' position()s
// must be set, `end` being that of the end. When the queue (of kQueue
// intervals) is full, a new interval is joined to the last one with the
// words between them, which are marked as not found, and OnFull::full()
// is called. A word whose lines before are already no shorter than an L
// found leads to no less.
//
// Example, width 5, least 3, words [abcd abc abcde abcde]: from abcd the
// line [abcd] (4) ends before abc; from abc, [abc] (3) before the first
// abcde; from there [abcde] (5) before the second, which begins a final
// line that fits: L is 5, the only breaking. At width 6 with least 4,
// [abcd] leads to abc, but [abc] is too short and [abc abcde] (9) too
// long: -1.
template <std::size_t kQueue, class OnFull = IgnoreFull>
long least_longest_line(WordList& words, std::int64_t end, long width, bool last, long least) {
  const std::size_t count = words.size();
  constexpr WordIndex kNotFound = 0xFFFFFFFF;  // above every width
  std::size_t begins[kQueue];
  std::size_t ends[kQueue];
  std::size_t front = 0;
  std::size_t back = 1;  // the queue holds [front, back)
  begins[0] = 0;
  ends[0] = 1;
  longest_before(words[0]) = 0;
  WordIndex found = kNotFound;  // the least L found
  std::size_t low = 1;          // the first word a line from s can end before, long enough
  std::size_t high = 1;         // just past the last one, short enough
  for (; front != back; ++front) {
    for (std::size_t s = begins[front % kQueue]; s < ends[front % kQueue]; ++s) {
      const WordIndex before = longest_before(words[s]);
      if (before >= found) continue;  // also a word not found
      const std::int64_t base = position(words[s]) + gap_before(words[s]);
      const std::int64_t final_length = end - base;
      if (final_length <= width && (!last || final_length >= least)) {
        found = std::min(found, std::max(before, static_cast<WordIndex>(final_length)));
      }
      if (low <= s) low = s + 1;
      while (low < count && position(words[low]) - base < least) ++low;
      if (high < low) high = low;
      while (high < count && position(words[high]) - base <= width) ++high;
      if (low == high) continue;
      std::size_t& last_end = ends[(back - 1) % kQueue];
      std::size_t fresh = low;  // from here on the words are first found from s
      if (low <= last_end || back - front == kQueue) {
        // Joins the last interval (maybe the one being walked).
        if (low > last_end) OnFull::full();
        for (std::size_t j = last_end; j < low; ++j) longest_before(words[j]) = kNotFound;
        fresh = std::max(low, last_end);
        if (high > last_end) last_end = high;
      } else {
        begins[back % kQueue] = low;
        ends[back % kQueue] = high;
        ++back;
      }
      for (std::size_t j = low; j < high; ++j) {
        const auto line = static_cast<WordIndex>(position(words[j]) - base);
        const WordIndex longest = std::max(before, line);
        WordIndex& before_j = longest_before(words[j]);
        if (j >= fresh || longest < before_j) before_j = longest;
      }
    }
  }
  return found == kNotFound ? -1 : static_cast<long>(found);
}

// F2(v) of fitting_width() below, for a paragraph that needs more than
// one line at width v, its longest first line being the words [0,
// first_stop), first_length long; or, once it is seen to be `enough` or
// more, some value that is. From the longest first line down, the first
// line only gets shorter, and once it is no longer than the greatest
// value found, no shorter one can give more.
// E.g. width 6, words [aa bb cccc dd]: from [aa bb] (5) the longest line
// is [cccc] (4), 4; from [aa] (2), [bb cccc] would be 7, so [bb] (2), and
// 2 is not more: F2 is 4.
long two_line_bound(const WordList& words, long width, std::size_t first_stop, long first_length,
                    bool last, long enough) {
  const std::size_t count = words.size();
  Window second(words, width, first_stop);
  long bound = -1;
  long first = first_length;
  for (std::size_t j = first_stop; first > bound;) {
    const bool counted = second.stop() != count || last;
    bound = std::max(bound, counted ? std::min(first, second.length()) : first);
    if (bound >= enough || --j == 0) break;
    first -= words[j].extent;
    second.step_back();
  }
  return bound;
}

// Under `fit`: the width w, from `body_width` down to the longest word,
// whose difference w - r(w) from its best shortest line r(w) is least, the
// widest of equal ones. r is worked out only at the widths where the
// bounds below leave a chance of a smaller difference than the best d so
// far, which gives the same result as working it out at every width from
// the widest down:
//
// - r never grows as the width shrinks: a breaking into lines that fit a
//   width fits every wider one, and its value does not shrink there. So
//   below a width w every width v has v - r(v) >= v - r(w), which is not
//   less than d for every v >= d + r(w): the next width worth a look is
//   d + r(w) - 1.
// - The breaking that bottleneck() finds at w reaches r(w) and fits its
//   own longest line L. So every width from L up to w has the bottleneck
//   r(w) exactly, and of those L has the least difference, L - r(w): the
//   widths above L need no look, and neither does L.
// - When the paragraph needs more than one line at width v, its first line
//   is counted (it is not the final line), so r(v) is at most the longest
//   first line F(v) that fits v, and v - r(v) >= v - F(v). The widths
//   from F(v) + d up to v cannot do better than d.
// - The same holds for the first two lines: r(v) is at most F2(v), the
//   greatest, over the first lines [0, j) that fit v, of the smaller of
//   that line's length and the longest line from j that fits v (which
//   counts only when it is not the final line, or under `last`). F2 too
//   never grows as the width shrinks, and is worked out from a few words.
// - At any other width v, a smaller difference needs r(v) >= t = v - d + 1,
//   which least_longest_line() decides, mostly much faster than
//   bottleneck() works r(v) out; where it is not reached, v cannot do
//   better than d.
// - Each step also caps r at the width tried next and below: at r(w) after
//   bottleneck() at w, at F(v) or F2(v) where those bounds skip widths, at
//   t - 1 where t is not reached. A width whose t is above the cap cannot
//   reach it. Where t is reached and is the cap, r(v) is exactly t, and
//   the least longest line L of the breakings that reach t, which
//   least_longest_line() gives, does what bottleneck()'s L does: every
//   width from L up to v has r = t; and below L no breaking reaches t, so
//   the cap becomes t - 1. (After each step the next width has t at the
//   cap or above it, and each width passed over brings t one lower, so
//   every t searched for is the cap; bottleneck() runs only at the body
//   width, or where the paragraph fits one line.)
//   E.g. r(12) = 8 with a longest line of 12, so d = 4 and the cap 8; at
//   11, t = 11 - 4 + 1 = 8 is reached with lines of at most 10, so r(11)
//   = r(10) = 8, d = 2 at width 10, and the cap is 7; at 9, t is 8, above
//   the cap, and at 8 t is 7, the cap.
// - The difference is never below 0, so a difference of 0 ends the search.
//
// Only a strictly smaller difference replaces the best, so of equal ones
// the widest stays, as when every width is tried from the widest down.
//
// Example, width 12, words [abcd abc abcde abcde], the longest 5: r(12) =
// 8 with the lines [abcd abc] and [abcde abcde] (11), so d = 11 - 8 = 3
// at width 11, next 10. At 10, 9 and 8 no breaking has lines of at least
// 8, 7 and 6 ([abcd abc] may be, but [abcde] then is too short); at 7 the
// first line can hold only [abcd] and 7 - 4 = 3 is not below 3, so 7 is
// passed over for 4 + 3 - 1 = 6; at 6 lines of 4 are not reached; at 5
// lines of 3 are, and r(5) = 3 with every word on a line of its own, the
// longest 5: d = 2 at width 5. The next width, 4, is below the longest
// word: the width is 5.
//
// The width chosen is one where r was worked out, or an L that has the
// same r; so r at the chosen width comes along without another run.
struct Fit {
  long width;
  long bottleneck;  // r at that width
};

Fit fitting_width(WordList& words, long body_width, bool last) {
  const std::size_t count = words.size();
  long longest = 0;
  for (const Word& w : words) {
    if (w.len > longest) longest = w.len;
  }
  // The longest first line that fits the width being tried: the words
  // [0, first_stop), first_length long.
  std::size_t first_stop = 0;
  long first_length = -gap_before(words[0]);
  while (first_stop < count && first_length + words[first_stop].extent <= body_width) {
    first_length += words[first_stop].extent;
    ++first_stop;
  }
  Fit fit{body_width, 0};
  long best = body_width + 1;
  bool positions = false;  // the words' position()s are set
  std::int64_t end = 0;
  long cap = body_width;  // r at the width being tried and below is at most this
  for (long w = body_width; w >= longest && best > 0;) {
    while (first_length > w) first_length -= words[--first_stop].extent;
    if (first_stop < count && w - first_length >= best) {
      cap = std::min(cap, first_length);
      w = first_length + best - 1;
      continue;
    }
    BestShortest found{-1, 0};  // -1: r(w) not known yet
    if (best <= body_width && first_stop < count) {
      const long least = w - best + 1;
      const long bound = two_line_bound(words, w, first_stop, first_length, last, least);
      if (w - bound >= best) {
        cap = std::min(cap, bound);
        w = bound + best - 1;
        continue;
      }
      if (least > cap) {
        --w;
        continue;
      }
      if (!positions) end = set_positions(words);
      positions = true;
      const long line = least_longest_line<kQueueIntervals>(words, end, w, last, least);
      if (line < 0) {
        cap = least - 1;
        --w;
        continue;
      }
      if (least == cap) found = {least, line};
    }
    if (found.value < 0) {
      found = bottleneck<true>(words, w, last);
      positions = false;
      cap = found.value;
    } else {
      cap = found.value - 1;  // below the least longest line
    }
    const auto [r, line] = found;
    if (r == w) {  // no difference is less
      fit = {w, r};
      break;
    }
    if (line - r < best) {
      fit = {line, r};
      best = line - r;
    }
    w = std::min(line - 1, best + r - 1);
  }
  return fit;
}

// A word's least total in the second passes: its candidates are offered
// from the longest down, each with its own cost and the total of the word
// after it (-1: that word has no breaking, so the candidate is passed
// over). A shorter line costs no less, so once a cost is no less than the
// best total, no shorter candidate can win and offer() says to stop. Of
// equal totals the longer candidate stays. E.g. offers (cost 4, rest 1),
// (1, 0) and (9, 0): totals 5, then 1, then 9 >= 1 stops: 1, the second.
class LeastTotal {
 public:
  explicit LeastTotal(std::size_t count) : chosen_(static_cast<WordIndex>(count)) {}
  bool offer(std::int64_t cost, std::int64_t rest, std::size_t stop) {
    if (best_ >= 0 && cost >= best_) return false;
    if (rest >= 0 && (best_ < 0 || rest + cost < best_)) {
      best_ = rest + cost;
      chosen_ = static_cast<WordIndex>(stop);
    }
    return true;
  }
  // The word's total (-1 when no candidate was taken) and its break.
  void settle(Word& word) const {
    total_to_end(word) = best_;
    next_line(word) = chosen_;
  }

 private:
  std::int64_t best_ = -1;
  WordIndex chosen_;
};

// Each word w takes, of its candidates that reach the best shortest line r
// (the final line only under `last`, and a final line costs nothing
// without it), the one with the least total: (W - n)^2 for the candidate
// plus the total of the word after it. Taken from the longest down, n only
// shrinks and (W - n)^2 only grows: once n is below r no shorter candidate
// is allowed, and once (W - n)^2 is no less than the best total no shorter
// one can beat it. Of equal totals the longer candidate stays.
//
// Example, width 6, words [aaa bb c], no `last`: r is 6. c: its line is
// final, 0. bb: [bb c] is final, 0. aaa: [aaa bb] reaches 6, cost 0 plus
// c's 0, so 0, and [aaa] is not looked at. Lines [aaa bb] and [c].
//
// A word from which no breaking keeps every counted line to r or more
// gets -1, as does every word whose candidates of r or more all lead to
// such words. With kRated, the first pass left each word's bottleneck in
// its best_to_end() and its longest candidate in break_at, and a word rated below
// r is known to get -1 at once. Without, the longest candidates come from
// a Window and the loop finds the -1 itself, looking only at the
// candidates of r or more, which under fit are few: the width is within
// the least difference of r.
template <bool kRated>
void least_shortfalls(WordList& words, long width, long r, bool last) {
  const std::size_t count = words.size();
  Word* const all = words.begin();
  Window window(words, width, count - 1);
  for (std::size_t k = count; k-- > 0;) {
    Word& w = all[k];
    std::size_t stop = 0;
    long n = 0;
    if constexpr (kRated) {
      if (best_to_end(w) < r) {
        total_to_end(w) = -1;
        continue;
      }
      const Longest longest = kept_longest(w, k);
      stop = longest.stop;
      n = longest.length;
    } else {
      if (k + 1 != count) window.step_back();
      stop = window.stop();
      n = window.length();
    }
    LeastTotal least(count);
    if (stop == count) {  // the longest candidate is the final line
      if (!last) {        // which costs nothing: no total is lower
        total_to_end(w) = 0;
        next_line(w) = static_cast<WordIndex>(count);
        continue;
      }
      if (n >= r) least.offer(square(width - n), 0, count);
      n -= all[--stop].extent;
    }
    // A pointer walks beside the number, as in bottleneck().
    for (const Word* end = all + stop; stop > k && n >= r; --stop) {
      if (!least.offer(square(width - n), total_to_end(*end), stop)) break;
      n -= (--end)->extent;
    }
    least.settle(w);
  }
}

}  // namespace

bool break_lines(WordList& words, long body_width, const BreakOptions& options,
                 ErrorMessage& message) {
  const bool fit = options.fit;
  const bool last = options.last;
  const std::size_t count = words.size();
  if (count == 0) return true;
  Fit chosen{body_width, 0};
  if (fit) {
    set_extents(words);
    chosen = fitting_width(words, body_width, last);
  } else {
    chosen.bottleneck = bottleneck<false>(words, body_width, last).value;
  }
  if (chosen.bottleneck < 0) {
    error_impossibility(message, 1);
    return false;
  }
  if (fit) {
    least_shortfalls<false>(words, chosen.width, chosen.bottleneck, last);
  } else {
    least_shortfalls<true>(words, chosen.width, chosen.bottleneck, last);
  }
  if (total_to_end(words[0]) < 0) {
    error_impossibility(message, 2);
    return false;
  }
  return true;
}

long best_shortest_line(WordList& words, long width, bool last) {
  return bottleneck<false>(words, width, last).value;
}

namespace {

// Counts the full queue's joins for least_longest_line_with_queue().
struct CountFull {
  static inline std::size_t joins = 0;
  static void full() { ++joins; }
};

}  // namespace

template <std::size_t kQueue>
long least_longest_line_with_queue(WordList& words, long width, bool last, long least,
                                   std::size_t& full_joins) {
  set_extents(words);
  const std::int64_t end = set_positions(words);
  CountFull::joins = 0;
  const long line = least_longest_line<kQueue, CountFull>(words, end, width, last, least);
  full_joins += CountFull::joins;
  return line;
}

template long least_longest_line_with_queue<1>(WordList&, long, bool, long, std::size_t&);
template long least_longest_line_with_queue<2>(WordList&, long, bool, long, std::size_t&);
template long least_longest_line_with_queue<kQueueIntervals>(WordList&, long, bool, long,
                                                             std::size_t&);

// First pass: each word takes the least, over its candidates, of the
// larger of the candidate's need and the value of the word after it (a
// final line needs nothing without `last`); of equal values the shorter
// candidate stays. Second pass: of the candidates that need no more than
// that least value M, the least total of squared added spaces. A shorter
// candidate has fewer gaps for more spare spaces, so both its need and
// its cost are at least those of a longer one: the first pass stops as
// soon as the need reaches the best value found, the second as soon as
// the need passes M or the cost reaches the best total.
//
// Example, width 10, words [aa bb cc dd], no `last`. First pass: dd 0 and
// cc 0 (final lines), bb 0 ([bb cc dd] is final); aa: [aa bb cc] has 2
// spare over 2 gaps, need 1, with dd's 0 after it, 1; [aa bb] needs 5, so
// the walk stops: M = 1. Second pass: aa takes [aa bb cc], cost 1^2 + 1^2
// = 2, then [dd].
bool break_justified(WordList& words, long body_width, bool last, ErrorMessage& message) {
  const std::size_t count = words.size();
  if (count == 0) return true;
  const long width = body_width;
  {
    // The longest candidates are found as bottleneck() finds them, from
    // the sums to the end, but here the final line is one of them.
    std::uint32_t sum = 0;
    std::size_t stop = count;  // of the longest candidate of the word after k
    for (std::size_t k = count; k-- > 0;) {
      Word& w = words[k];
      sum += static_cast<std::uint32_t>(set_extent(w));
      w.rating = sum;
      const std::uint32_t base = sum - static_cast<std::uint32_t>(gap_before(w));
      auto length_to = [&](std::size_t end) {
        return static_cast<long>(static_cast<std::int32_t>(base - sum_to_end(words[end])));
      };
      long n = 0;
      if (stop == count) {
        n = static_cast<long>(static_cast<std::int32_t>(base));
        if (n > width) stop = count - 1;
      }
      if (stop < count) {
        n = length_to(stop);
        stop -= n > width ? 1 : 0;
        n = length_to(stop);
        while (n > width) n = length_to(--stop);
      }
      keep_longest(w, k, stop, n);
      std::int64_t best = width;
      std::size_t end = stop;
      if (end == count) {  // the final line
        const std::int64_t need = last ? justify_need(n, end - 1 - k, width) : 0;
        if (need < best) best = need;
        n -= words[--end].extent;
      }
      // A candidate whose need is no less than the best value cannot
      // lower it, nor can any shorter one. Its need is below the best
      // when its spare columns are fewer than (best - 1) per gap plus
      // one; only a candidate that lowers the best needs the division.
      for (; end > k + 1; n -= words[end - 1].extent, --end) {
        const auto gaps = static_cast<std::int64_t>(end - 1 - k);
        if (width - n > (best - 1) * gaps) break;
        const std::int64_t rest = best_to_end(words[end]);
        if (rest < best) best = std::max<std::int64_t>(justify_need(n, end - 1 - k, width), rest);
      }
      w.rating = packed_rating(static_cast<long>(best), sum);
    }
  }
  const std::int64_t most = best_to_end(words[0]);
  if (most >= width) {
    error_set(message, "Cannot justify.\n");
    return false;
  }
  for (std::size_t k = count; k-- > 0;) {
    LeastTotal least(count);
    auto [longest, n] = kept_longest(words[k], k);
    for (std::size_t stop = longest; stop > k; n -= words[stop - 1].extent, --stop) {
      const bool final_line = stop == count;
      if (final_line && !last) {  // costs nothing and wins
        least.offer(0, 0, count);
        break;
      }
      // The need passes `most` where the spare columns are more than
      // `most` per gap (a single word needs the width, which is more).
      const auto g = static_cast<std::int64_t>(stop - 1 - k);
      const std::int64_t spare = width - n;
      if (g == 0 || spare > most * g) break;
      const std::int64_t rest = final_line ? 0 : total_to_end(words[stop]);
      // Spreading s spaces over g gaps as evenly as possible gives t gaps
      // q + 1 spaces and the others q: t(q+1)^2 + (g-t)q^2 = t + q(s+t).
      const std::int64_t q = spare / g;
      const std::int64_t t = spare % g;
      if (!least.offer(t + q * (spare + t), rest, stop)) break;
    }
    least.settle(words[k]);
  }
  if (total_to_end(words[0]) < 0) {
    error_impossibility(message, 3);
    return false;
  }
  return true;
}

}  // namespace kox
