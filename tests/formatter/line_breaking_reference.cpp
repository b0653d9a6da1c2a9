#include "formatter/line_breaking_reference.h"

#include <algorithm>
#include <cstdint>

namespace kox::testing {

namespace {

// Calls line(stop, n) for every line [k, stop) that fits `width`, from
// the shortest up, n being its natural length.
template <class Line>
void each_line(const WordList& words, std::size_t k, long width, Line&& line) {
  long n = words[k].len;
  for (std::size_t stop = k + 1; n <= width; ++stop) {
    line(stop, n);
    if (stop == words.size()) break;
    n += gap_before(words[stop]) + words[stop].len;
  }
}

}  // namespace

// The breaking of the words that makes the least total of the lines'
// costs, line(k, stop, n) giving the cost of the line [k, stop), n long,
// or -1 where it may not stand; no breaks where none can be made. Of
// equal totals the longer line wins: the last one offered.
template <class Cost>
std::vector<std::size_t> least_total_breaks(const WordList& words, long width, Cost&& line) {
  const std::size_t count = words.size();
  // total[k]: the least total of the words from k to the end, -1 for none;
  // next[k]: the line's end that gives it.
  std::vector<std::int64_t> total(count + 1, -1);
  std::vector<std::size_t> next(count + 1, count);
  total[count] = 0;
  for (std::size_t k = count; k-- > 0;) {
    each_line(words, k, width, [&](std::size_t stop, long n) {
      const std::int64_t cost = total[stop] < 0 ? -1 : line(k, stop, n);
      if (cost < 0) return;
      const std::int64_t sum = cost + total[stop];
      if (total[k] < 0 || sum <= total[k]) {
        total[k] = sum;
        next[k] = stop;
      }
    });
  }
  if (total[0] < 0) return {};
  std::vector<std::size_t> breaks;
  for (std::size_t k = 0; k < count; k = next[k]) breaks.push_back(next[k]);
  return breaks;
}

long plain_best_shortest_line(const WordList& words, long width, bool last) {
  const std::size_t count = words.size();
  if (count == 0) return width;
  // best[k]: the best shortest line of the words from k to the end.
  std::vector<long> best(count + 1, -1);
  for (std::size_t k = count; k-- > 0;) {
    each_line(words, k, width, [&](std::size_t stop, long n) {
      const long value = stop == count ? (last ? n : width) : std::min(n, best[stop]);
      best[k] = std::max(best[k], value);
    });
  }
  return best[0];
}

long plain_least_longest_line(const WordList& words, long width, bool last, long least) {
  const std::size_t count = words.size();
  // longest[k]: the least longest line of the breakings of the words
  // before k into lines of `least` or more, -1 for none.
  std::vector<long> longest(count + 1, -1);
  longest[0] = 0;
  long result = -1;
  for (std::size_t k = 0; k < count; ++k) {
    if (longest[k] < 0) continue;
    each_line(words, k, width, [&](std::size_t stop, long n) {
      const long value = std::max(longest[k], n);
      if (stop == count) {
        if (!last || n >= least) result = result < 0 ? value : std::min(result, value);
      } else if (n >= least) {
        longest[stop] = longest[stop] < 0 ? value : std::min(longest[stop], value);
      }
    });
  }
  return result;
}

std::vector<std::size_t> plain_breaks(const WordList& words, long body_width,
                                      const BreakOptions& options) {
  const bool last = options.last;
  const std::size_t count = words.size();
  if (count == 0) return {};
  long width = body_width;
  long r = plain_best_shortest_line(words, width, last);
  if (options.fit) {
    long longest = 0;
    for (const Word& w : words) longest = std::max<long>(longest, w.len);
    long least = -1;
    for (long w = body_width; w >= longest; --w) {
      const long rw = plain_best_shortest_line(words, w, last);
      if (least < 0 || w - rw < least) {
        least = w - rw;
        width = w;
        r = rw;
      }
    }
  }
  if (r < 0) return {};
  // The sum of squared shortfalls, with every counted line r or longer.
  return least_total_breaks(words, width, [&](std::size_t, std::size_t stop, long n) {
    const bool counted = stop != count || last;
    if (counted && n < r) return std::int64_t{-1};
    const std::int64_t shortfall = width - n;
    return counted ? shortfall * shortfall : std::int64_t{0};
  });
}

std::vector<std::size_t> plain_justified_breaks(const WordList& words, long body_width, bool last) {
  const std::size_t count = words.size();
  if (count == 0) return {};
  const long width = body_width;
  // The spaces the widest gap of the line [k, stop), n long, receives: none
  // for an uncounted final line, the width for a line of one word.
  auto need = [&](std::size_t k, std::size_t stop, long n) -> long {
    if (stop == count && !last) return 0;
    const auto gaps = static_cast<long>(stop - k - 1);
    if (gaps == 0) return width;
    return (width - n + gaps - 1) / gaps;
  };
  // most[k]: the least widest need of the breakings of the words from k to
  // the end (the width where there is none).
  std::vector<long> most(count + 1, width);
  most[count] = 0;
  for (std::size_t k = count; k-- > 0;) {
    each_line(words, k, width, [&](std::size_t stop, long n) {
      most[k] = std::min(most[k], std::max(need(k, stop, n), most[stop]));
    });
  }
  if (most[0] >= width) return {};
  // The sum, over the counted lines, of the squares of the spaces added
  // to each gap, spread as evenly as possible, with no line needing more
  // than most[0].
  return least_total_breaks(words, width, [&](std::size_t k, std::size_t stop, long n) {
    if (need(k, stop, n) > most[0]) return std::int64_t{-1};
    std::int64_t sum = 0;
    if (stop != count || last) {
      const auto gaps = static_cast<long>(stop - k - 1);
      for (long g = 0; g < gaps; ++g) {
        const std::int64_t added = (width - n) / gaps + (g < (width - n) % gaps ? 1 : 0);
        sum += added * added;
      }
    }
    return sum;
  });
}

}  // namespace kox::testing
