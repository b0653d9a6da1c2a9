// The whole pipeline, from the entry operation down, over input held in
// memory and output collected in a string: what a user's pipe costs, less
// the system calls.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/entry.h"
#include "sample_text.h"

namespace kox::bench {
namespace {

// Letters and digits as body characters, as users of prose set them; with
// none, most paragraphs of the sample would stop at a width error.
const char* lookup(const char* name, const void*) {
  return std::strcmp(name, "KOXBODY") == 0 ? "_a_A_0" : nullptr;
}

// Runs kox over one MiB of sample text with the option words of `options`.
void BM_Pipeline(benchmark::State& state, std::vector<const char*> options) {
  static const std::string input = sample_text(1 << 20);
  std::vector<const char*> argv{"kox"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(nullptr);
  Environment env{lookup, nullptr};
  // The streams hold their buffers inline: too large for the stack.
  auto out = std::make_unique<OutStream>();
  auto err = std::make_unique<OutStream>();
  std::string output;
  std::string report;
  output.reserve(2 * input.size());
  for (auto _ : state) {
    output.clear();
    report.clear();
    InStream in;
    instream_open_memory(in, input.data(), input.size());
    outstream_open_string(*out, &output);
    outstream_open_string(*err, &report);
    int status = kox_main(argv.data(), env, in, *out, *err);
    if (status != 0) {
      state.SkipWithError("kox ended in an error: the time would be meaningless");
      break;
    }
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

BENCHMARK_CAPTURE(BM_Pipeline, defaults, {})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pipeline, fit, {"f"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pipeline, justify_w200, {"w200", "j"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pipeline, quote, {"q"})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kox::bench
