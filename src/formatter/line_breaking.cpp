#include "formatter/line_breaking.h"

#include <cstdint>

namespace kox {

namespace {

// Walks the lines that may begin at one word: the word alone, then with
// the next word, and so on while the line fits `width`. The natural
// length grows by one word per step instead of being summed again.
struct Candidate {
  Word* last_word;  // the line's last word
  long length;      // its natural length
  long gaps;        // places between its words

  // The word that begins the next line; none for the paragraph's final line.
  Word* continuation() const { return last_word->next; }
  bool is_final() const { return continuation() == nullptr; }
};

bool candidate_start(Word* word, long width, Candidate& c) {
  c = Candidate{word, word->len, 0};
  return c.length <= width;
}

bool candidate_next(long width, Candidate& c) {
  Word* next = c.continuation();
  if (next == nullptr) return false;
  c.length += gap_before(*next) + next->len;
  c.last_word = next;
  ++c.gaps;
  return c.length <= width;
}

void take(Word* word, const Candidate& c, std::int64_t value) {
  word->rating = value;
  word->break_at = c.continuation();
}

std::int64_t square(long x) {
  return static_cast<std::int64_t>(x) * x;
}

// Spaces the widest gap of a justified line must receive; a line of one
// word has no gap to stretch, so it needs the whole width.
long justify_need(const Candidate& c, long width) {
  if (c.gaps == 0) return width;
  long spare = width - c.length;
  return (spare + c.gaps - 1) / c.gaps;
}

}  // namespace

// Example, width 6, words [aaa bb c]. Without `last` the words that end the
// paragraph on one line get the width itself: c 6, bb 6 ([bb c] fits),
// while [aaa bb c] (8) does not fit. aaa: [aaa] gives min(3, 6) = 3, then
// [aaa bb] gives min(6, 6) = 6, taken as the later tie-or-better. Result 6:
// lines [aaa bb] and [c]. Under `last` the final line counts: c 1, bb 4;
// aaa: [aaa] gives min(3, 4) = 3, [aaa bb] min(6, 1) = 1, so the result is 3.
long best_shortest_line(WordList& words, long width, bool last) {
  if (words.empty()) return width;
  Word* w = words.tail();
  long rest_length = -1;  // N of the words after w up to the end
  for (; w != words.head(); w = w->prev) {
    long n = rest_length < 0 ? w->len : w->len + gap_before(*w->next) + rest_length;
    if (n > width) break;
    rest_length = n;
    w->rating = last ? n : width;
    w->break_at = nullptr;
  }
  for (; w != words.head(); w = w->prev) {
    w->rating = -1;
    Candidate c;
    for (bool fits = candidate_start(w, width, c); fits; fits = candidate_next(width, c)) {
      std::int64_t following = c.continuation()->rating;
      std::int64_t value = c.length < following ? c.length : following;
      if (value >= w->rating) take(w, c, value);
    }
  }
  return static_cast<long>(words.first()->rating);
}

// Example, width 6, words [aaa bb c], no `last`: the bottleneck r is 6.
// c: final, costs nothing, 0. bb: [bb] is shorter than r; [bb c] is final,
// 0. aaa: [aaa] is shorter than r; [aaa bb] reaches 6, cost (6 - 6)^2 plus
// c's 0, so 0. Lines [aaa bb] and [c].
bool break_lines(WordList& words, long body_width, bool fit, bool last, ErrorMessage& message) {
  if (words.empty()) return true;
  long width = body_width;
  if (fit) {
    long best = body_width + 1;
    for (long w = body_width;; --w) {
      long r = best_shortest_line(words, w, last);
      if (r < 0) break;
      if (w - r < best) {
        width = w;
        best = w - r;
      }
    }
  }
  long r = best_shortest_line(words, width, last);
  if (r < 0) {
    error_impossibility(message, 1);
    return false;
  }
  for (Word* w = words.tail(); w != words.head(); w = w->prev) {
    w->rating = -1;
    Candidate c;
    for (bool fits = candidate_start(w, width, c); fits; fits = candidate_next(width, c)) {
      long bound = r;
      std::int64_t cost = square(width - c.length);
      std::int64_t rest = 0;
      if (!c.is_final()) {
        rest = c.continuation()->rating;
      } else if (!last) {
        bound = 0;
        cost = 0;
      }
      if (c.length < bound || rest < 0) continue;
      std::int64_t total = rest + cost;
      if (w->rating < 0 || w->rating >= total) take(w, c, total);
    }
  }
  if (words.first()->rating < 0) {
    error_impossibility(message, 2);
    return false;
  }
  return true;
}

// Example, width 10, words [aa bb cc dd], no `last`. First pass (need of
// the widest gap): dd 0 and cc 0 (final lines cost nothing), bb 0 ([bb cc
// dd] is final); aa: [aa] needs 10, [aa bb] needs 5, [aa bb cc] has 2
// spare over 2 gaps, needs 1, with dd's 0 after it: M = 1. Second pass
// allows needs up to 1: aa takes [aa bb cc], cost 1^2 + 1^2 = 2, then [dd].
bool break_justified(WordList& words, long body_width, bool last, ErrorMessage& message) {
  if (words.empty()) return true;
  const long width = body_width;
  for (Word* w = words.tail(); w != words.head(); w = w->prev) {
    w->rating = width;
    Candidate c;
    for (bool fits = candidate_start(w, width, c); fits; fits = candidate_next(width, c)) {
      bool final_line = c.is_final();
      std::int64_t need = final_line && !last ? 0 : justify_need(c, width);
      std::int64_t rest = final_line ? 0 : c.continuation()->rating;
      std::int64_t value = need > rest ? need : rest;
      if (value < w->rating) take(w, c, value);
    }
  }
  std::int64_t most = words.first()->rating;
  if (most >= width) {
    error_set(message, "Cannot justify.\n");
    return false;
  }
  for (Word* w = words.tail(); w != words.head(); w = w->prev) {
    w->rating = -1;
    Candidate c;
    for (bool fits = candidate_start(w, width, c); fits; fits = candidate_next(width, c)) {
      bool final_line = c.is_final();
      if (final_line && !last) {
        take(w, c, 0);
        break;
      }
      std::int64_t rest = final_line ? 0 : c.continuation()->rating;
      if (justify_need(c, width) > most || rest < 0) continue;
      // Spreading s spaces over g gaps as evenly as possible gives t gaps
      // q + 1 spaces and the others q: t(q+1)^2 + (g-t)q^2 = t + q(s+t).
      std::int64_t spare = width - c.length;
      std::int64_t q = spare / c.gaps;
      std::int64_t t = spare % c.gaps;
      std::int64_t total = rest + t + q * (spare + t);
      if (w->rating < 0 || w->rating >= total) take(w, c, total);
    }
  }
  if (words.first()->rating < 0) {
    error_impossibility(message, 3);
    return false;
  }
  return true;
}

}  // namespace kox
