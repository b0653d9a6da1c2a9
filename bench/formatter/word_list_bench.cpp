// Cutting the paragraphs of one MiB of sample text into words, and
// guessing their sentence breaks.
#include <benchmark/benchmark.h>

#include "formatter/word_list.h"
#include "sample_paragraphs.h"
#include "support/error_message.h"

namespace kox::bench {
namespace {

void BM_BuildWordList(benchmark::State& state, bool guess) {
  static const auto paragraphs = sample_paragraphs(1 << 20);
  WordList words;  // reused, as the input loop reuses it
  ErrorMessage message;
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    for (const auto& p : paragraphs) {
      const ParagraphText text{
          p->lines.begin(), p->lines.end(), {p->affixes.prefix, p->affixes.suffix}, false, guess};
      if (!build_word_list(text, words, message)) {
        state.SkipWithError(message.text);
        return;
      }
      count += words.size();
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

BENCHMARK_CAPTURE(BM_BuildWordList, build, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildWordList, build_and_guess, true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kox::bench
