// Nesting depth must not depend on the native stack: a section nested
// 5,000 quotation levels deep comes through unchanged with the stack
// limited to 256 KB.
#include <gtest/gtest.h>

#include <string>

#include "testing/case_files.h"

namespace kox::testing {
namespace {

TEST(DeepNesting, FiveThousandLevelsUnderSmallStack) {
  std::string input;
  for (int k = 1; k <= 5000; ++k) {
    input.append(static_cast<std::size_t>(k), '>');
    input += '\n';
    input.append(static_cast<std::size_t>(k + 1), '>');
    input += " x\n";
  }
  RunResult got = run_program(
      {"/bin/sh", "-c", std::string("ulimit -s 256 && exec ") + KOX_EXECUTABLE + " w9999"}, {},
      input);
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err, "");
  EXPECT_TRUE(got.out == input) << "output differs from input";
}

}  // namespace
}  // namespace kox::testing
