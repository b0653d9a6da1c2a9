// Sections at the limits: nesting far deeper than a small stack could
// hold as native recursion, and lines whose affixes are tens of thousands
// of bytes long.
#include <gtest/gtest.h>
#include <pthread.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/paragraph_affixes.h"
#include "analysis/paragraphs.h"
#include "analysis/section_reader.h"
#include "testing/toolkit.h"

namespace kox {
namespace {

using testing::parse_set;
using testing::Record;

constexpr unsigned char B = LINE_BODILESS;
constexpr unsigned char P = LINE_STARTS_PARAGRAPH;

// Reads a section from memory and delimits it under the default settings
// (no body characters, repeat 0, body, div and quote off).
struct Delimited {
  const std::string* input = nullptr;
  Section section;
  bool read = false;
  ErrorMessage message;

  void run() {
    InStream in;
    instream_open_memory(in, input->data(), input->size());
    CharSetPtr protective = parse_set("");
    CharSetPtr quote = parse_set("> ");
    CharSetPtr no_body_chars = parse_set("");
    read = read_section(in, {.protective_chars = *protective, .quote_chars = *quote}, section,
                        message);
    if (!read) return;
    split_paragraphs(section.lines.begin(), section.lines.end(), {.body_chars = *no_body_chars},
                     section.infos.begin());
  }
  std::vector<std::string> texts() const {
    return testing::texts_of(section.lines.begin(), section.lines.end());
  }
  std::vector<Record> records() const {
    return testing::records_of(section.infos.begin(), section.lines.size());
  }
};

void* run_delimited(void* job) {
  static_cast<Delimited*>(job)->run();
  return nullptr;
}

// Runs the job on a thread whose whole stack is 256 KB.
void run_on_small_stack(Delimited& job) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, run_delimited, &job), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
}

// For k = 1 to depth: k quote marks, then k + 1 quote marks and [ x].
// Each [ x] line is one level deeper than the one before.
std::vector<std::string> nested_lines(int depth) {
  std::vector<std::string> lines;
  for (int k = 1; k <= depth; ++k) {
    lines.push_back(std::string(k, '>'));
    lines.push_back(std::string(k + 1, '>') + " x");
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Level 1 measures prefix 1: [>] is vacant and the rest is one group.
// Each further level k + 1 measures prefix k + 1 from [>..> x] and the
// line of k + 1 marks below it: that line is vacant, the [ x] line above
// it a paragraph of its own, and the rest one group again. The last line
// is left alone at the last level, whose prefix is the depth.
std::vector<Record> nested_records(int depth) {
  std::vector<Record> records{{B, 1, 0, ' '}};
  for (long k = 1; k < depth; ++k) {
    records.push_back({P, k + 1, 0, 0});
    records.push_back({B, k + 1, 0, ' '});
  }
  records.push_back({P, depth, 0, 0});
  return records;
}

TEST(ParagraphLimits, ShallowNesting) {
  std::string input = joined(nested_lines(3));
  Delimited job;
  job.input = &input;
  job.run();
  ASSERT_STREQ(job.message.text, "");
  // [>] [>> x] [>>] [>>> x] [>>>] [>>>> x]
  EXPECT_EQ(job.records(), (std::vector<Record>{{B, 1, 0, ' '},
                                                {P, 2, 0, 0},
                                                {B, 2, 0, ' '},
                                                {P, 3, 0, 0},
                                                {B, 3, 0, ' '},
                                                {P, 3, 0, 0}}));
  EXPECT_EQ(job.records(), nested_records(3));
}

TEST(ParagraphLimits, DeepNestingOnASmallStack) {
  const int depth = 5000;
  std::vector<std::string> lines = nested_lines(depth);
  std::string input = joined(lines);
  ASSERT_GT(input.size(), 25000000u);
  Delimited job;
  job.input = &input;
  run_on_small_stack(job);
  ASSERT_STREQ(job.message.text, "");
  EXPECT_TRUE(job.texts() == lines);
  std::vector<Record> got = job.records();
  std::vector<Record> want = nested_records(depth);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    ASSERT_EQ(got[k], want[k]) << "line " << k + 1;
  }
}

// Prefixes and suffixes of 40,000 bytes and more, beyond what 16-bit
// lengths could hold. Body characters are the letters.
TEST(ParagraphLimits, LongAffixes) {
  const std::string border = " " + std::string(39999, '|');
  const std::vector<std::string> lines = {
      std::string(40000, '>') + std::string(20000, 'a') + border,
      std::string(40000, '>') + std::string(20000, ' ') + border,
      std::string(45000, '>') + std::string(15000, 'b') + border,
      std::string(45000, '>') + std::string(15000, 'c') + border,
  };
  for (const std::string& line : lines) ASSERT_EQ(line.size(), 100000u);
  std::string input = joined(lines);
  InStream in;
  instream_open_memory(in, input.data(), input.size());
  CharSetPtr none = parse_set("");
  CharSetPtr letters = parse_set("_A_a");
  ErrorMessage message;
  Section section;
  ASSERT_TRUE(
      read_section(in, {.protective_chars = *none, .quote_chars = *none}, section, message));
  ASSERT_EQ(section.lines.size(), 4u);
  const TextLine* read = section.lines.begin();
  const TextLine* end = section.lines.end();
  LineInfo* infos = section.infos.begin();
  EXPECT_EQ(std::string(read[2].text), lines[2]);

  // The whole section shares 40,000 marks and the border; the second line
  // is vacant; the last two share 5,000 more marks.
  split_paragraphs(read, end, {.body_chars = *letters}, infos);
  find_superfluous_lines(read, end, infos);
  EXPECT_EQ(testing::records_of(infos, 4), (std::vector<Record>{{P, 40000, 40000, 0},
                                                                {B, 40000, 40000, ' '},
                                                                {P, 45000, 40000, 0},
                                                                {0, 45000, 40000, 0}}));

  ParagraphAffixes chosen =
      choose_affixes(read + 2, end, infos[2], {.body_chars = *letters, .quote_chars = *none});
  EXPECT_EQ(chosen.first_prefix_len, 45000);
  EXPECT_EQ(chosen.first_suffix_len, 40000);
  EXPECT_EQ(chosen.prefix, 45000);
  EXPECT_EQ(chosen.suffix, 40000);
}

}  // namespace
}  // namespace kox
