// Replays every committed input of the fuzz targets (the seeds, and the
// inputs of past findings kept as regressions) through the same checks,
// so that they run in every build, without libFuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/char_set_check.h"
#include "fuzz/entry_check.h"
#include "fuzz/startup_check.h"
#include "testing/case_files.h"

namespace kox::fuzz {
namespace {

using Check = std::string (*)(const std::uint8_t*, std::size_t);

// The files of `folder` in name order; none when it does not exist.
std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void replay(const std::string& target, Check check) {
  const std::filesystem::path root(KOX_FUZZ_DIR);
  std::size_t seeds = 0;
  for (const char* kind : {"seeds", "regressions"}) {
    for (const auto& path : files_in(root / kind / target)) {
      std::string bytes = testing::read_file(path.string());
      SCOPED_TRACE(path.string());
      EXPECT_EQ(check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "");
      if (std::string(kind) == "seeds") ++seeds;
    }
  }
  EXPECT_GT(seeds, 0u) << "no seeds for " << target;
}

TEST(FuzzReplay, Entry) {
  replay("entry", check_entry);
}

TEST(FuzzReplay, CharSet) {
  replay("char_set", check_char_sets);
}

TEST(FuzzReplay, Startup) {
  replay("startup", check_startup);
}

}  // namespace
}  // namespace kox::fuzz
