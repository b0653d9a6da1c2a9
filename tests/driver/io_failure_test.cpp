// Lost input or output is never reported as success.
#include <gtest/gtest.h>

#include <string>

#include "testing/case_files.h"

namespace kox::testing {
namespace {

RunResult run_shell(const std::string& command, const std::string& input = "") {
  return run_program({"/bin/sh", "-c", command}, {}, input);
}

TEST(IoFailure, UnreadableInputEndsWithAnError) {
  // Reading a directory fails at once.
  RunResult got = run_shell(std::string("exec ") + KOX_EXECUTABLE + " E1 < /");
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "kox error:\nCannot read standard input.\n");
  EXPECT_EQ(got.status, 1);
}

TEST(IoFailure, UnwritableOutputEndsWithAnError) {
  RunResult got = run_shell(std::string("exec ") + KOX_EXECUTABLE + " E1 > /dev/full", "a b\n");
  EXPECT_EQ(got.err, "kox error:\nCannot write standard output.\n");
  EXPECT_EQ(got.status, 1);
}

}  // namespace
}  // namespace kox::testing
