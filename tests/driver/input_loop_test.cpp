// The whole pipeline under allocation failure: whichever allocation
// fails, the run ends with the out-of-memory report, status 1, nothing
// left allocated, and the output of the paragraphs and sections before the
// failing one written, and nothing of that one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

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

// The first `count` lines of `text`.
std::string first_lines(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t k = 0; k < count; ++k) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// Every allocation of a run made to fail in turn: each ends with the
// report and status 1, leaves nothing allocated, and leaves written exactly
// the output of a run without failure up to the start of the paragraph or
// section that failed: `boundaries` lists, in lines, where those start.
void expect_every_failure_reported(const char* const* argv, const std::string& input,
                                   const std::vector<std::size_t>& boundaries) {
  Environment environment{no_environment, nullptr};
  auto streams = std::make_unique<Streams>();
  // The sinks must not grow while allocations are being made to fail.
  std::string out;
  std::string err;
  out.reserve(1 << 16);
  err.reserve(1 << 16);
  auto run = [&] {
    out.clear();
    err.clear();
    InStream in;
    instream_open_memory(in, input.data(), input.size());
    outstream_open_string(streams->out, &out);
    outstream_open_string(streams->err, &err);
    return kox_main(argv, environment, in, streams->out, streams->err);
  };
  ASSERT_EQ(run(), 0);
  const std::string normal = out;
  std::vector<std::string> allowed;
  for (std::size_t count : boundaries) allowed.push_back(first_lines(normal, count));
  std::vector<std::size_t> seen(boundaries.size(), 0);
  const std::string report = "kox error:\nOut of memory.\n";
  long failures = run_with_each_allocation_failing([&] {
    int status = run();
    if (!failure_was_hit()) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(out, normal);
      return;
    }
    EXPECT_EQ(status, 1);
    std::size_t at = out.find(report);
    ASSERT_NE(at, std::string::npos) << out;
    // A failure while the character sets are built adds the help text.
    const std::string written = out.substr(0, at);
    auto match = std::find(allowed.begin(), allowed.end(), written);
    EXPECT_NE(match, allowed.end()) << "written before the report:\n" << written;
    if (match != allowed.end()) ++seen[match - allowed.begin()];
  });
  EXPECT_GE(failures, 1);
  // Some allocations failed before anything was written and, where there
  // is more than one paragraph, some after output was written.
  EXPECT_GT(seen[0], 0u);
  if (seen.size() > 1) {
    EXPECT_GT(std::accumulate(seen.begin() + 1, seen.end(), std::size_t{0}), 0u);
  }
}

TEST(InputLoopOutOfMemory, MailReplyUnderQuoteInvisExpel) {
  const char* argv[] = {"kox", "w30", "q", "i", "e", "g", nullptr};
  // Paragraphs begin at output lines 0, 1 and 3; the second section at 7,
  // after its owed blank line at 8.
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
                                "| more     |\n",
                                {0, 1, 3, 7, 8});
}

TEST(InputLoopOutOfMemory, JustifiedRulesAndHang) {
  const char* argv[] = {"kox", "w20", "j", "r", "h1", nullptr};
  // One section of one paragraph.
  expect_every_failure_reported(argv,
                                "- first item with\n"
                                "  several words\n"
                                "  and more here\n"
                                "# ------\n"
                                "#\n",
                                {0});
}

TEST(InputLoopOutOfMemory, LaterParagraphsThatOutgrowTheStorage) {
  // Each paragraph and section is larger than all before it, so that the
  // storage they reuse must grow again for each: a failure there leaves
  // exactly the paragraphs and sections before it written.
  std::string input;
  std::vector<std::size_t> boundaries;
  std::size_t lines = 0;
  for (int section = 1; section <= 3; ++section) {
    for (int paragraph = 1; paragraph <= 2; ++paragraph) {
      boundaries.push_back(lines);
      std::string words;
      for (int k = 0; k < 40 * section * paragraph; ++k) words += "word ";
      input += "> " + words + "\n";
      input += paragraph == 1 ? "> ---\n" : "\n";
      // w40: 37 columns of body, 7 words a line.
      lines += (40 * section * paragraph + 6) / 7 + 1;
    }
  }
  const char* argv[] = {"kox", "w40", "r", nullptr};
  expect_every_failure_reported(argv, input, boundaries);
}

// Under m the reader keeps raw lines and line ends beside the lines. The
// second section has more lines and words than the first, so that its
// storage must grow.
TEST(InputLoopOutOfMemory, StructureWithTabsAndCrLf) {
  const char* argv[] = {"kox", "w20", "m", "q", "i", "e", "T8", nullptr};
  std::string input = "a\tb c\r\nd e\r\n\r\n \r\n";
  for (int k = 0; k < 20; ++k) input += "> x\ty\r\n";
  // The first section's paragraph at output line 0; the second section is
  // read before its owed blank line (1) is written, and its paragraph
  // starts at 2.
  expect_every_failure_reported(argv, input, {0, 1, 2});
}

// The UTF-8 mode keeps the words' byte lengths apart and cuts long words
// on characters: those allocations fail like the others.
TEST(InputLoopOutOfMemory, Utf8LongWordsAndSentences) {
  const char* argv[] = {"kox", "u", "w12", "g", "h1", nullptr};
  expect_every_failure_reported(argv,
                                "Gr\u00f6\u00dfe.  \u00dcber alles und Ma\u00df\n"
                                "verh\u00e4ltnism\u00e4\u00dfigkeitsgrundsatz "
                                "\u6f22\u5b57\u4eee\u540d\u4ea4\u3058\u308a\u6587\n",
                                {0});
}

TEST(InputLoopOutOfMemory, Utf8BoxWithRuleAndQuotes) {
  const char* argv[] = {"kox", "u", "w16", "r", "q", "e", nullptr};
  // One section: everything it needs is allocated before it is written.
  expect_every_failure_reported(argv,
                                "\u2502 Ma\u00df und mehr \u2502\n"
                                "\u2502\u2500\u2500\u2500\u2500\u2502\n"
                                "\u2502 Zahl \u2502\n",
                                {0});
}

}  // namespace
}  // namespace kox::testing
