// The check switch against a run without it: the same text, formatted as
// usual, must give the report of the first input line that the written
// text would change, or the same error report, whatever pieces the input
// comes in.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "driver/entry.h"
#include "driver/help_text.h"
#include "testing/alloc_hook.h"
#include "testing/alloc_sweep.h"

namespace kox::testing {
namespace {

const char* no_environment(const char*, const void*) {
  return nullptr;
}

struct Result {
  std::string out;
  std::string err;
  int status = -1;
};

struct Streams {
  OutStream out;
  OutStream err;
};

// Runs kox on `input`, handed out `piece` bytes at a time (0: at once).
Result run(const std::vector<std::string>& args, const std::string& input, std::size_t piece) {
  std::vector<const char*> argv{"kox"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  auto streams = std::make_unique<Streams>();
  Result result;
  outstream_open_string(streams->out, &result.out);
  outstream_open_string(streams->err, &result.err);
  InStream in;
  instream_open_memory(in, input.data(), input.size(), {.piece = piece});
  Environment environment{no_environment, nullptr};
  result.status = kox_main(argv.data(), environment, in, streams->out, streams->err);
  return result;
}

std::vector<std::string> with(std::vector<std::string> args, const char* word) {
  args.emplace_back(word);
  return args;
}

// Worked out from a run without the switch: its text compared with the
// input as whole strings, or its error report alone, on standard error
// under E.
Result expected_check(const std::string& input, const Result& plain, bool to_stderr) {
  std::string report;
  if (plain.status != 0) {
    report = to_stderr ? plain.err : plain.out.substr(plain.out.find("kox error:\n"));
  } else if (plain.out != input) {
    const std::size_t shorter = std::min(input.size(), plain.out.size());
    const auto differs =
        std::mismatch(input.begin(), input.begin() + static_cast<long>(shorter), plain.out.begin())
            .first;
    const long line = 1 + std::count(input.begin(), differs, '\n');
    report = "kox: line " + std::to_string(line) + " would change.\n";
  }
  const int status = report.empty() ? 0 : 1;
  return to_stderr ? Result{"", report, status} : Result{report, "", status};
}

void expect_result(const Result& got, const Result& expected) {
  EXPECT_EQ(got.out, expected.out);
  EXPECT_EQ(got.err, expected.err);
  EXPECT_EQ(got.status, expected.status);
}

class TextMaker {
 public:
  explicit TextMaker(unsigned seed) : random_(seed) {}
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  // Paragraphs of short words behind a few prefixes, with blank lines,
  // double spaces, trailing spaces, carriage returns and now and then no
  // final newline.
  std::string text() {
    static const char* const kPrefixes[] = {"", "", "> ", "> > ", "  ", "# "};
    static const char* const kWords[] = {"a", "bb", "ccc", "dddd", "e.", "Ff", "ggggggggggg"};
    std::string out;
    for (int line = 1 + pick(12); line > 0; --line) {
      if (pick(5) == 0) {
        out += pick(3) == 0 ? "  \n" : "\n";
        continue;
      }
      out += kPrefixes[pick(6)];
      for (int word = 1 + pick(5); word > 0; --word) {
        out += kWords[pick(7)];
        if (word > 1) out += pick(6) == 0 ? "  " : " ";
      }
      if (pick(10) == 0) out += " ";
      if (pick(20) == 0) out += "\r";
      out += "\n";
    }
    if (pick(10) == 0) out.pop_back();
    return out;
  }

  std::vector<std::string> options() {
    static const char* const kWords[] = {"e", "q", "i", "j", "R", "r", "t", "g", "f", "E", "h"};
    std::vector<std::string> args{"w" + std::to_string(6 + pick(20))};
    for (int k = pick(3); k > 0; --k) args.emplace_back(kWords[pick(11)]);
    return args;
  }

 private:
  std::mt19937 random_;
};

TEST(CheckSwitch, ReportsTheFirstLineThatTheTextWouldChange) {
  TextMaker maker(7);
  int unchanged = 0;
  int changed = 0;
  int errors = 0;
  for (int run_number = 0; run_number < 3000; ++run_number) {
    const std::vector<std::string> args = maker.options();
    std::string input = maker.text();
    Result plain = run(args, input, 0);
    // Half the time the text formatted once already, which mostly stays.
    if (plain.status == 0 && maker.pick(2) == 0) {
      input = plain.out;
      plain = run(args, input, 0);
    }
    const bool to_stderr = std::find(args.begin(), args.end(), "E") != args.end();
    const Result expected = expected_check(input, plain, to_stderr);
    errors += plain.status != 0;
    changed += plain.status == 0 && expected.status != 0;
    unchanged += expected.status == 0;
    std::string what = "run " + std::to_string(run_number) + " with";
    for (const std::string& arg : args) what += " " + arg;
    SCOPED_TRACE(what + " on\n" + input);
    for (std::size_t piece : {0, 1, 5}) {
      SCOPED_TRACE(piece);
      expect_result(run(with(args, "n"), input, piece), expected);
    }
    if (::testing::Test::HasFailure()) return;
  }
  // Each kind is met often enough to count.
  EXPECT_GT(unchanged, 300);
  EXPECT_GT(changed, 300);
  EXPECT_GT(errors, 100);
}

// A text larger than the buffers of both streams: the comparison runs
// across many refills and flushes, and finds one changed line far in.
TEST(CheckSwitch, FindsAChangeFarIntoALargeText) {
  std::string input;
  for (int k = 0; k < 20000; ++k) input += "ab cd ef\n\n";  // 40000 lines
  for (std::size_t piece : {0, 4096, 65536}) {
    SCOPED_TRACE(piece);
    expect_result(run({"w10", "n"}, input, piece), {"", "", 0});
    std::string changed = input;
    changed.replace(12345 * 10, 8, "ab  cd e");  // line 24691 gets a double space
    expect_result(run({"w10", "n"}, changed, piece), {"kox: line 24691 would change.\n", "", 1});
  }
}

// Whichever allocation fails, a run under the check switch reports that,
// status 1, and leaves nothing allocated; the run that gets through finds
// the change.
TEST(CheckSwitch, EachFailedAllocationReportsOutOfMemory) {
  std::string input;
  for (int k = 0; k < 8000; ++k) input += "ab cd ef\n\n";
  input += "ab\ncd\n";  // line 16001 would change
  // The sinks must not grow while allocations are being made to fail.
  std::string out;
  std::string err;
  out.reserve(1 << 12);
  err.reserve(1 << 12);
  auto streams = std::make_unique<Streams>();
  const char* const argv[] = {"kox", "w10", "n", nullptr};
  Environment environment{no_environment, nullptr};
  int in_the_run = 0;  // failures after start-up
  const long runs = run_with_each_allocation_failing([&] {
    out.clear();
    err.clear();
    InStream in;
    instream_open_memory(in, input.data(), input.size(), {.piece = 4096});
    outstream_open_string(streams->out, &out);
    outstream_open_string(streams->err, &err);
    const int status = kox_main(argv, environment, in, streams->out, streams->err);
    const bool hit = failure_was_hit();
    const std::string oom = "kox error:\nOut of memory.\n";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "");
    if (!hit) {
      EXPECT_EQ(out, "kox: line 16001 would change.\n");
    } else if (out != oom) {
      // While the character sets are built, the option summary follows.
      EXPECT_EQ(out, oom + kHelpText);
    } else {
      ++in_the_run;
    }
  });
  EXPECT_GT(runs, in_the_run);
  EXPECT_GE(in_the_run, 5);  // the held input alone grows several times
}

}  // namespace
}  // namespace kox::testing
