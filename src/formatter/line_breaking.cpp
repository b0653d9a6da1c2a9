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
    // the line is too long; its extent is subtracted under a mask.
    for (int k = 0; k < 2; ++k) {
      const long leaves = span_ > limit ? 1 : 0;
      span_ -= words_[stop_ > first_ ? stop_ - 1 : first_].extent & -leaves;
      stop_ -= static_cast<std::size_t>(leaves);
    }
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
void set_extents(WordList& words) {
  for (Word& w : words) {
    const long extent = gap_before(w) + w.len;
    w.extent = static_cast<std::uint16_t>(extent < 0xFFFF ? extent : 0xFFFF);
  }
}

// The first pass of each method finds every word's longest candidate; it
// leaves it in `break_at`, which the second pass at the same width reads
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
// fits); [aaa bb c] (8) does not fit, so aaa visits [aaa bb] (6, followed
// by c's 6) for 6 and stops, 6 being no more than 6: result 6, lines
// [aaa bb] and [c]. Under `last` the final line counts: c 1, bb 4; aaa:
// [aaa bb] gives min(6, 1) = 1, [aaa] gives min(3, 4) = 3: result 3.
// The words' extents must be set.
long bottleneck(WordList& words, long width, bool last) {
  const std::size_t count = words.size();
  if (count == 0) return width;
  std::size_t first = count;
  long span = 0;  // the extents of the words from `first` to the end
  while (first > 0) {
    const Word& w = words[first - 1];
    const long n = span + w.extent - gap_before(w);
    if (n > width) break;
    span += w.extent;
    words[--first].rating = last ? n : width;
    keep_longest(words[first], first, count, n);
  }
  if (first == 0) return static_cast<long>(words[0].rating);
  // No candidate of the words before `first` is a final line.
  Window window(words, width, first - 1);
  for (std::size_t k = first; k-- > 0;) {
    if (k + 1 != first) window.step_back();
    std::int64_t best = -1;
    long n = window.length();
    std::size_t stop = window.stop();
    keep_longest(words[k], k, stop, n);
    // The two longest candidates are taken without a branch that depends
    // on their values (a candidate that cannot win changes nothing), then
    // the shorter ones while they might.
    if (stop >= k + 2) {
      const std::int64_t first_value = std::min<std::int64_t>(n, words[stop].rating);
      n -= words[--stop].extent;
      best = std::max(first_value, std::min<std::int64_t>(n, words[stop].rating));
      n -= words[stop - 1].extent;
      --stop;
    }
    for (; stop > k && n > best; n -= words[stop - 1].extent, --stop) {
      const std::int64_t following = words[stop].rating;
      const std::int64_t value = n < following ? n : following;
      if (value > best) best = value;
    }
    words[k].rating = best;
  }
  return static_cast<long>(words[0].rating);
}

// Under `fit`: the width w, from `body_width` down to the longest word,
// whose difference w - r(w) from its best shortest line r(w) is least, the
// widest of equal ones. r(w) is worked out only where a bound leaves the
// width a chance, which gives the same result as working it out at every
// width:
//
// - r never grows as the width shrinks: a breaking into lines that fit a
//   width fits every wider one, and its value does not shrink there. So
//   below a width w every width v has v - r(v) >= v - r(w), which is not
//   less than the best difference d found so far for every v >= d + r(w):
//   the next width worth a look is d + r(w) - 1.
// - When the paragraph needs more than one line at width v, its first line
//   is counted (it is not the final line), so r(v) is at most the longest
//   first line F(v) that fits v, and v - r(v) >= v - F(v). The widths
//   from F(v) + d up to v cannot do better than d.
// - The difference is never below 0, so a difference of 0 ends the search.
//
// Only a strictly smaller difference replaces the best, so of equal ones
// the widest stays, as when every width is tried from the widest down.
//
// Example, width 12, words [abcd abc abcde abcde], the longest 5: r(12) =
// 8, d = 4, next 4 + 8 - 1 = 11; r(11) = 8, d = 3, next 10; r(10) = 5,
// difference 5, next 3 + 5 - 1 = 7; at 7 the first line can hold only
// [abcd], and 7 - 4 = 3 is not below 3, so 7 is passed over for
// 4 + 3 - 1 = 6; r(6) = 3, difference 3, next 5; r(5) = 3, d = 2, and the
// next, 4, is below the longest word. The width is 5, every word on a
// line of its own; widths 9, 8 and 7 are never worked out.
long fitting_width(WordList& words, long body_width, bool last) {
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
  long width = body_width;
  long best = body_width + 1;
  for (long w = body_width; w >= longest && best > 0;) {
    while (first_length > w) first_length -= words[--first_stop].extent;
    if (first_stop < count && w - first_length >= best) {
      w = first_length + best - 1;
      continue;
    }
    const long r = bottleneck(words, w, last);
    if (w - r < best) {
      width = w;
      best = w - r;
    }
    w = best + r - 1;
  }
  return width;
}

}  // namespace

long best_shortest_line(WordList& words, long width, bool last) {
  set_extents(words);
  return bottleneck(words, width, last);
}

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
bool break_lines(WordList& words, long body_width, bool fit, bool last, ErrorMessage& message) {
  const std::size_t count = words.size();
  if (count == 0) return true;
  set_extents(words);
  const long width = fit ? fitting_width(words, body_width, last) : body_width;
  const long r = bottleneck(words, width, last);
  if (r < 0) {
    error_impossibility(message, 1);
    return false;
  }
  for (std::size_t k = count; k-- > 0;) {
    std::int64_t best = -1;
    auto chosen = static_cast<WordIndex>(count);
    auto [longest, n] = kept_longest(words[k], k);
    for (std::size_t stop = longest; stop > k; n -= words[stop - 1].extent, --stop) {
      std::int64_t rest = 0;
      if (stop == count) {
        if (!last) {  // the final line costs nothing: no total is lower
          best = 0;
          chosen = static_cast<WordIndex>(count);
          break;
        }
      } else {
        rest = words[stop].rating;
      }
      if (n < r) break;
      const std::int64_t cost = square(width - n);
      if (best >= 0 && cost >= best) break;
      if (rest < 0) continue;
      if (best < 0 || rest + cost < best) {
        best = rest + cost;
        chosen = static_cast<WordIndex>(stop);
      }
    }
    words[k].rating = best;
    words[k].break_at = chosen;
  }
  if (words[0].rating < 0) {
    error_impossibility(message, 2);
    return false;
  }
  return true;
}

// First pass: each word takes the least, over its candidates, of the
// larger of the candidate's need and the value of the word after it (a
// final line needs nothing without `last`); of equal values the shorter
// candidate stays. Second pass: of the candidates that need no more than
// that least value M, the least total of squared added spaces. A shorter
// candidate has fewer gaps for more spare spaces, so both its need and
// its cost are at least those of a longer one: each pass stops as soon as
// they pass the best value found.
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
  set_extents(words);
  {
    Window window(words, width, count - 1);
    for (std::size_t k = count; k-- > 0;) {
      if (k + 1 != count) window.step_back();
      std::int64_t best = width;
      long n = window.length();
      keep_longest(words[k], k, window.stop(), n);
      for (std::size_t stop = window.stop(); stop > k; n -= words[stop - 1].extent, --stop) {
        const bool final_line = stop == count;
        const std::int64_t need = final_line && !last ? 0 : justify_need(n, stop - 1 - k, width);
        if (need > best) break;
        const std::int64_t rest = final_line ? 0 : words[stop].rating;
        const std::int64_t value = need > rest ? need : rest;
        if (value < best) best = value;
      }
      words[k].rating = best;
    }
  }
  const std::int64_t most = words[0].rating;
  if (most >= width) {
    error_set(message, "Cannot justify.\n");
    return false;
  }
  for (std::size_t k = count; k-- > 0;) {
    std::int64_t best = -1;
    auto chosen = static_cast<WordIndex>(count);
    auto [longest, n] = kept_longest(words[k], k);
    for (std::size_t stop = longest; stop > k; n -= words[stop - 1].extent, --stop) {
      const bool final_line = stop == count;
      if (final_line && !last) {  // costs nothing and wins
        best = 0;
        chosen = static_cast<WordIndex>(count);
        break;
      }
      const std::size_t gaps = stop - 1 - k;
      if (justify_need(n, gaps, width) > most) break;
      const std::int64_t rest = final_line ? 0 : words[stop].rating;
      // Spreading s spaces over g gaps as evenly as possible gives t gaps
      // q + 1 spaces and the others q: t(q+1)^2 + (g-t)q^2 = t + q(s+t).
      const std::int64_t spare = width - n;
      const auto g = static_cast<std::int64_t>(gaps);
      const std::int64_t q = spare / g;
      const std::int64_t t = spare % g;
      const std::int64_t cost = t + q * (spare + t);
      if (best >= 0 && cost >= best) break;
      if (rest < 0) continue;
      if (best < 0 || rest + cost < best) {
        best = rest + cost;
        chosen = static_cast<WordIndex>(stop);
      }
    }
    words[k].rating = best;
    words[k].break_at = chosen;
  }
  if (words[0].rating < 0) {
    error_impossibility(message, 3);
    return false;
  }
  return true;
}

}  // namespace kox
