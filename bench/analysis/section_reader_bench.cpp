// The section reader over one MiB of sample text, blank lines between the
// sections taken as the input loop takes them.
#include <benchmark/benchmark.h>

#include <string>

#include "analysis/section_reader.h"
#include "sample_text.h"
#include "support/char_set.h"
#include "support/error_message.h"
#include "support/streams.h"

namespace kox::bench {
namespace {

void BM_ReadSections(benchmark::State& state, bool quote) {
  static const std::string input = sample_text(1 << 20);
  ErrorMessage message;
  CharSetPtr none = charset_parse("", message);
  CharSetPtr quote_chars = charset_parse("> ", message);
  const ReadOptions options{.protective_chars = *none, .quote_chars = *quote_chars, .quote = quote};
  Section section;  // kept, as the input loop keeps it
  for (auto _ : state) {
    InStream in;
    instream_open_memory(in, input.data(), input.size());
    std::size_t lines = 0;
    for (int c; (c = in.get()) != kEndOfInput;) {
      if (c == '\n') continue;
      in.unget();
      if (!read_section(in, options, section, message)) {
        state.SkipWithError("the reader failed");
        return;
      }
      lines += section.lines.size();
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

BENCHMARK_CAPTURE(BM_ReadSections, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadSections, quote, true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kox::bench
