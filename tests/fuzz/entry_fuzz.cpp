// libFuzzer target: the first input line holds option words, the rest is
// the text. Any crash, sanitizer report or leak is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/entry.h"

namespace {

const char* no_environment(const char*, const void*) {
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::size_t newline = bytes.find('\n');
  std::string options = newline == std::string::npos ? bytes : bytes.substr(0, newline);
  std::string text = newline == std::string::npos ? "" : bytes.substr(newline + 1);
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= options.size() && words.size() < 8) {
    std::size_t stop = options.find(' ', start);
    if (stop == std::string::npos) stop = options.size();
    words.push_back(options.substr(start, stop - start));
    start = stop + 1;
  }
  std::vector<const char*> argv{"kox"};
  for (const auto& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  kox::InStream in;
  kox::instream_open_memory(in, text.data(), text.size());
  static kox::OutStream out;
  static kox::OutStream err;
  std::string out_text;
  std::string err_text;
  kox::outstream_open_string(out, &out_text);
  kox::outstream_open_string(err, &err_text);
  kox::Environment environment{no_environment, nullptr};
  kox::kox_main(argv.data(), environment, in, out, err);
  return 0;
}
