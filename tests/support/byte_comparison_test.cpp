#include "support/byte_comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "testing/alloc_hook.h"
#include "testing/alloc_sweep.h"

namespace kox {
namespace {

const unsigned char* bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Feeds both texts in pieces of at most `piece` bytes, `input_first`
// pieces of input before each piece of output, then ends the input and
// finishes.
long compare_in_pieces(const std::string& input, const std::string& output, std::size_t piece,
                       std::size_t input_first) {
  ByteComparison comparison;
  std::size_t in_at = 0;
  std::size_t out_at = 0;
  while (in_at < input.size() || out_at < output.size()) {
    // Once the output is all given, the rest of the input follows.
    const std::size_t input_pieces = out_at < output.size() ? input_first : input.size();
    for (std::size_t k = 0; k < input_pieces && in_at < input.size(); ++k) {
      const std::size_t size = std::min(piece, input.size() - in_at);
      comparison.take_input(bytes(input) + in_at, size);
      in_at += size;
    }
    if (out_at < output.size()) {
      const std::size_t size = std::min(piece, output.size() - out_at);
      comparison.take_output(bytes(output) + out_at, size);
      out_at += size;
    }
  }
  comparison.finish();
  EXPECT_FALSE(comparison.out_of_memory());
  return comparison.changed_line();
}

// The straightforward version: the first byte where the texts differ, or
// where the shorter ends, and the input lines before it.
long first_changed_line(const std::string& input, const std::string& output) {
  if (input == output) return 0;
  const std::size_t common = static_cast<std::size_t>(
      std::mismatch(input.begin(), input.begin() + std::min(input.size(), output.size()),
                    output.begin())
          .first -
      input.begin());
  return 1 + std::count(input.begin(), input.begin() + static_cast<long>(common), '\n');
}

TEST(ByteComparison, FindsTheFirstLineThatDiffers) {
  struct Case {
    std::string input;
    std::string output;
    long line;
  };
  const Case cases[] = {
      {"ab\ncd\n", "ab\ncd\n", 0},
      {"", "", 0},
      {"ab\ncd\n", "ab\ncx\n", 2},
      {"x\ny\n", "y\ny\n", 1},
      {"ab", "ab\n", 1},        // no final newline
      {"ab\n\n\n", "ab\n", 2},  // lines dropped at the end
      {"ab\n", "ab\ncd\n", 2},  // lines added at the end
      {"", "a\n", 1},
      {"a\n", "", 1},
      {"ab\r\n", "ab\n", 1},
      {"a\nb\nc\nd\n", "a\nb\nc\nd \n", 4},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {1, 2, 3, 100}) {
      for (std::size_t input_first : {0, 1, 2, 1000}) {
        SCOPED_TRACE(::testing::Message() << '"' << c.input << "\" \"" << c.output << "\" piece "
                                          << piece << " input first " << input_first);
        EXPECT_EQ(compare_in_pieces(c.input, c.output, piece, input_first), c.line);
      }
    }
  }
}

// Random texts of a few bytes, mostly alike, fed in random pieces in a
// random order, against the straightforward version.
TEST(ByteComparison, AgreesWithAWholeTextComparison) {
  std::mt19937 random(19);
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int run = 0; run < 20000; ++run) {
    std::string input;
    for (std::size_t k = pick(12); k > 0; --k) input += "ab\n"[pick(3)];
    std::string output = input;
    for (std::size_t k = pick(3); k > 0 && !output.empty(); --k) {
      const std::size_t at = pick(output.size() + 1);
      switch (pick(3)) {
        case 0:
          output.insert(at, 1, "ab\n"[pick(3)]);
          break;
        case 1:
          if (at < output.size()) output.erase(at, 1);
          break;
        default:
          output.resize(at);
      }
    }
    SCOPED_TRACE(::testing::Message() << '"' << input << "\" \"" << output << '"');
    EXPECT_EQ(compare_in_pieces(input, output, 1 + pick(4), pick(3)),
              first_changed_line(input, output));
    if (::testing::Test::HasFailure()) return;
  }
}

// Output beyond the end of the input differs at once, without being kept.
TEST(ByteComparison, OutputPastTheEndOfInputDiffersAtOnce) {
  ByteComparison comparison;
  comparison.take_input(bytes("a\n"), 2);
  comparison.end_input();
  comparison.take_output(bytes("a\nb"), 3);
  EXPECT_EQ(comparison.changed_line(), 2);

  ByteComparison ahead;
  ahead.take_output(bytes("a\nb"), 3);
  ahead.take_input(bytes("a\n"), 2);
  EXPECT_EQ(ahead.changed_line(), 0);
  ahead.end_input();
  EXPECT_EQ(ahead.changed_line(), 2);
}

// Unmatched bytes that cannot be kept make the result unknown, and leave
// nothing allocated.
TEST(ByteComparison, EachFailedAllocationIsReported) {
  const std::string text(50000, 'a');
  const long runs = testing::run_with_each_allocation_failing([&] {
    ByteComparison comparison;
    for (std::size_t at = 0; at < text.size(); at += 1000) {
      comparison.take_input(bytes(text) + at, 1000);
    }
    comparison.take_output(bytes(text), text.size() - 1);
    comparison.take_output(bytes("b"), 1);
    comparison.finish();
    const bool hit = testing::allocation_failure_hit();
    EXPECT_EQ(comparison.out_of_memory(), hit);
    EXPECT_EQ(comparison.changed_line(), hit ? 0 : 1);
  });
  EXPECT_GE(runs, 3);  // the held input grows by doubling: several blocks
}

}  // namespace
}  // namespace kox
