// The whole pipeline under allocation failure: whichever allocation
// fails, the run ends with the out-of-memory report, status 1, and
// nothing left allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/entry.h"
#include "testing/alloc_sweep.h"

namespace kox::testing {
namespace {

const char* no_environment(const char*, const void*) {
  return nullptr;
}

struct Streams {
  OutStream out;
  OutStream err;
};

void expect_every_failure_reported(const char* const* argv, const std::string& input) {
  Environment environment{no_environment, nullptr};
  auto streams = std::make_unique<Streams>();
  // The sinks must not grow while allocations are being made to fail.
  std::string out;
  std::string err;
  out.reserve(1 << 16);
  err.reserve(1 << 16);
  long failures = run_with_each_allocation_failing([&] {
    out.clear();
    err.clear();
    InStream in;
    instream_open_memory(in, input.data(), input.size());
    outstream_open_string(streams->out, &out);
    outstream_open_string(streams->err, &err);
    int status = kox_main(argv, environment, in, streams->out, streams->err);
    if (allocation_failure_hit()) {
      // A failure while the character sets are built adds the help text.
      EXPECT_EQ(status, 1);
      EXPECT_NE(out.find("kox error:\nOut of memory.\n"), std::string::npos);
    } else {
      EXPECT_EQ(status, 0);
    }
  });
  EXPECT_GT(failures, 10);
}

TEST(InputLoopOutOfMemory, MailReplyUnderQuoteInvisExpel) {
  const char* argv[] = {"kox", "w30", "q", "i", "e", "g", nullptr};
  expect_every_failure_reported(argv,
                                "On Monday Ann wrote:\n"
                                "> > The quick brown fox\n"
                                "> > jumps over.\n"
                                ">\n"
                                "> I agree with that.  It is a\n"
                                "> very long word: abcdefghijklmnopqrstuvwxyzabcdefghij\n"
                                "\n\n"
                                "| boxed text |\n"
                                "| -------- |\n"
                                "| more     |\n");
}

TEST(InputLoopOutOfMemory, JustifiedRulesAndHang) {
  const char* argv[] = {"kox", "w20", "j", "r", "h1", nullptr};
  expect_every_failure_reported(argv,
                                "- first item with\n"
                                "  several words\n"
                                "  and more here\n"
                                "# ------\n"
                                "#\n");
}

}  // namespace
}  // namespace kox::testing
