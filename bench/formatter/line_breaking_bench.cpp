// Line breaking on the word lists of one MiB of sample text at their body
// widths (72 columns less the affixes), by both methods and with and
// without fit and last; and on one long paragraph, whose cost must grow
// with its words and not with the width.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "formatter/line_breaking.h"
#include "formatter/word_list.h"
#include "sample_paragraphs.h"
#include "support/error_message.h"

namespace kox::bench {
namespace {

struct Broken {
  std::unique_ptr<WordList> words = std::make_unique<WordList>();
  long body_width;
};

// The word lists of the sample, built once.
const std::vector<Broken>& sample_word_lists() {
  static const std::vector<Broken> lists = [] {
    std::vector<Broken> out;
    ErrorMessage message;
    for (const auto& p : sample_paragraphs(1 << 20)) {
      const long body_width = 72 - p->affixes.prefix - p->affixes.suffix;
      const ParagraphText text{
          p->lines.begin(), p->lines.end(), {p->affixes.prefix, p->affixes.suffix}};
      Broken b{std::make_unique<WordList>(), body_width};
      if (body_width > 0 && build_word_list(text, *b.words, message) &&
          handle_long_words(text, *b.words, body_width, false, message)) {
        out.push_back(std::move(b));
      }
    }
    return out;
  }();
  return lists;
}

enum class Method { kLines, kJustified };

void BM_Break(benchmark::State& state, Method method, bool fit, bool last) {
  const auto& lists = sample_word_lists();
  ErrorMessage message;
  std::size_t words = 0;
  for (const auto& b : lists) words += b.words->size();
  for (auto _ : state) {
    for (const auto& b : lists) {
      // Paragraphs that cannot be justified fail at once, as in use.
      if (method == Method::kLines) {
        benchmark::DoNotOptimize(
            break_lines(*b.words, b.body_width, {.fit = fit, .last = last}, message));
      } else {
        benchmark::DoNotOptimize(break_justified(*b.words, b.body_width, last, message));
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words));
}

BENCHMARK_CAPTURE(BM_Break, lines, Method::kLines, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Break, lines_fit, Method::kLines, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Break, lines_last, Method::kLines, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Break, lines_fit_last, Method::kLines, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Break, justified, Method::kJustified, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Break, justified_last, Method::kJustified, false, true)
    ->Unit(benchmark::kMillisecond);

// 100,000 words in one paragraph at the width given.
void BM_BreakLongParagraph(benchmark::State& state) {
  static const auto paragraph = long_paragraph(100000);
  const ParagraphText text{paragraph->lines.begin(), paragraph->lines.end(), {}};
  WordList words;
  ErrorMessage message;
  if (!build_word_list(text, words, message)) {
    state.SkipWithError(message.text);
    return;
  }
  const long width = state.range(0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(break_lines(words, width, {}, message));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}

BENCHMARK(BM_BreakLongParagraph)->Arg(72)->Arg(9999)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kox::bench
