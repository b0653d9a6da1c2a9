// Dividing the sections of one MiB of sample text into paragraphs and
// bodiless lines, and marking superfluous lines.
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/paragraphs.h"
#include "sample_paragraphs.h"
#include "support/char_set.h"
#include "support/error_message.h"

namespace kox::bench {
namespace {

// Each timed pass covers all sections, so the mean time per iteration is the time for the whole 1
// MiB sample.
void BM_SplitParagraphs(benchmark::State& state) {
  // Static, so the sample sections are built once and shared by every run of the benchmark.
  static const auto sections = sample_sections(1 << 20);
  ErrorMessage message;
  CharSetPtr body = charset_parse(kBodyChars, message);
  const SplitOptions options{.body_chars = *body, .repeat = 3};
  std::vector<LineInfo> infos;
  std::size_t lines = 0;
  for (auto _ : state) {
    for (const auto& section : sections) {
      // Resets the records to LineInfo{} for each section, so nothing from the previous section
      // carries over, while reusing the vector's capacity.
      infos.assign(section->lines.size(), LineInfo{});
      split_paragraphs(section->begin(), section->end(), options, infos.data());
      // Runs on the records that split_paragraphs has just filled for the same section.
      find_superfluous_lines(section->begin(), section->end(), infos.data());
      benchmark::DoNotOptimize(infos.data());
    }
  }
  // Lines are counted outside the timed loop; items processed is iterations times all the sample's
  // lines.
  for (const auto& section : sections) lines += section->lines.size();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
}

BENCHMARK(BM_SplitParagraphs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kox::bench
