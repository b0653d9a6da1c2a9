// The whole reformatter on the paragraphs of one MiB of sample text:
// word list, line breaking and the output lines written to a string. Set
// against the word list and line breaking benchmarks, it shows what
// building the output lines costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "formatter/output_lines.h"
#include "formatter/word_list.h"
#include "sample_paragraphs.h"
#include "support/error_message.h"
#include "support/streams.h"

namespace kox::bench {
namespace {

void BM_FormatParagraphs(benchmark::State& state, FormatOptions options) {
  static const auto paragraphs = sample_paragraphs(1 << 20);
  auto out = std::make_unique<OutStream>();  // too large for the stack
  std::string written;
  written.reserve(2 << 20);
  WordList words;
  ErrorMessage message;
  std::size_t bytes = 0;
  for (auto _ : state) {
    written.clear();
    outstream_open_string(*out, &written);
    for (const auto& p : paragraphs) {
      if (options.width <= p->affixes.prefix + p->affixes.suffix) continue;
      format_paragraph({p->lines.begin(), p->lines.end()}, p->affixes, options, words, *out,
                       message);
    }
    out->flush();
    bytes = written.size();
    benchmark::DoNotOptimize(written.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

BENCHMARK_CAPTURE(BM_FormatParagraphs, defaults, FormatOptions{.width = 72})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormatParagraphs, justify_w200, FormatOptions{.width = 200, .just = true})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kox::bench
