#include "formatter/word_scanner.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kox {
namespace {

// A found word: its offsets in the body and whether it was said to hold
// bytes of 0x80 or above.
struct Found {
  long start;
  long stop;
  bool beyond;
};

template <Scan kScan>
std::vector<Found> split(const std::string& body, const char* text) {
  std::vector<Found> out;
  split_words<true, kScan>(text, text + body.size(),
                           [&](const char* start, const char* stop, bool beyond) {
                             out.push_back({start - text, stop - text, beyond});
                           });
  return out;
}

std::vector<std::string> texts(const std::string& body, const std::vector<Found>& found) {
  std::vector<std::string> out;
  for (const Found& f : found)
    out.push_back(
        body.substr(static_cast<std::size_t>(f.start), static_cast<std::size_t>(f.stop - f.start)));
  return out;
}

// The body copied to storage of exactly its size, so that the sanitizers
// see a read past either end.
std::unique_ptr<char[]> exact_copy(const std::string& body) {
  auto copy = std::make_unique<char[]>(body.size());
  body.copy(copy.get(), body.size());
  return copy;
}

TEST(WordScanner, FindsRunsOfBytesOtherThanTheSeparator) {
  const struct {
    std::string body;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"    ", {}},
      {"ab  c", {"ab", "c"}},
      {"  a\tb  ", {"a\tb"}},  // a tab does not separate
      {"abcdefgh ijklmnop", {"abcdefgh", "ijklmnop"}},
      {"\xC3\xA9t\xC3\xA9 x", {"\xC3\xA9t\xC3\xA9", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.body + "]");
    const auto copy = exact_copy(c.body);
    EXPECT_EQ(texts(c.body, split<Scan::bytes>(c.body, copy.get())), c.words);
    EXPECT_EQ(texts(c.body, split<Scan::chunks>(c.body, copy.get())), c.words);
    EXPECT_EQ(count_words<Scan::bytes>(copy.get(), copy.get() + c.body.size()), c.words.size());
    EXPECT_EQ(count_words<Scan::chunks>(copy.get(), copy.get() + c.body.size()), c.words.size());
  }
}

// Eight bytes at a time must find and count the words that one byte at a
// time finds, on bodies of every length around the chunks' edges, with
// runs of separators and bytes of 0x80 and above; and a word with such a
// byte must be said to hold one.
TEST(WordScanner, EightAtATimeAsOneAtATime) {
  std::mt19937 random(41);
  auto pick = [&](unsigned n) { return random() % n; };
  for (int round = 0; round < 20000; ++round) {
    std::string body(pick(41), 'x');
    const unsigned separators = pick(11);  // of every ten bytes
    for (char& c : body) {
      const unsigned r = pick(10);
      c = r < separators ? kWordSeparator
                         : static_cast<char>(r == 9 ? 0x80 + pick(128) : 0x21 + pick(0x5E));
    }
    SCOPED_TRACE("[" + body + "]");
    const auto copy = exact_copy(body);
    const char* text = copy.get();
    const std::vector<Found> one = split<Scan::bytes>(body, text);
    const std::vector<Found> eight = split<Scan::chunks>(body, text);
    ASSERT_EQ(eight.size(), one.size());
    for (std::size_t k = 0; k < one.size(); ++k) {
      EXPECT_EQ(eight[k].start, one[k].start);
      EXPECT_EQ(eight[k].stop, one[k].stop);
      bool beyond = false;
      for (long i = one[k].start; i < one[k].stop; ++i) beyond = beyond || (text[i] & 0x80) != 0;
      EXPECT_TRUE(eight[k].beyond || !beyond) << k;
    }
    EXPECT_EQ(count_words<Scan::chunks>(text, text + body.size()), one.size());
    EXPECT_EQ(count_words<Scan::bytes>(text, text + body.size()), one.size());
  }
}

}  // namespace
}  // namespace kox
