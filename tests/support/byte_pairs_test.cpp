#include "support/byte_pairs.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <random>
#include <string>

namespace kox {
namespace {

// The offset of the first pair, or the text's length: the search as its
// definition states it.
long plain_find_pair(const std::string& text, char first, char second) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == first && text[i + 1] == second) return static_cast<long>(i);
  }
  return static_cast<long>(text.size());
}

long found(const std::string& text, char first, char second) {
  const char* begin = text.data();
  return find_pair(begin, begin + text.size(), first, second) - begin;
}

TEST(FindPairTest, Examples) {
  struct Case {
    const char* text;
    char first;
    char second;
    long at;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", ' ', ' ', 0},
           {" ", ' ', ' ', 1},
           {"a  b", ' ', ' ', 1},
           {"a b c d e f g h", ' ', ' ', 15},
           // The pair across the eighth and ninth bytes, and the last two.
           {"abcdefg  hij", ' ', ' ', 7},
           {"abcdefghijklmn  ", ' ', ' ', 14},
           {"abcdefghijklmno ", ' ', ' ', 16},
           // Across the sixteenth and seventeenth, and in the last few
           // bytes after sixteen.
           {"abcdefghijklmno  pq", ' ', ' ', 15},
           {"abcdefghijklmnopqrstuv  ", ' ', ' ', 22},
           {"abcdefghijklmnopqrstuvw ", ' ', ' ', 24},
           // Across the two halves of thirty-two, and across two rounds.
           {"abcdefghijklmnop  qrstuvwxyz0123456789", ' ', ' ', 16},
           {"abcdefghijklmnopqrstuvwxyz01234  x", ' ', ' ', 31},
           {"a */", '*', '/', 2},
           {"/* a / b * c", '*', '/', 12},
           {"//*/", '*', '/', 2},
       }) {
    EXPECT_EQ(found(c.text, c.first, c.second), c.at) << c.text;
  }
}

// Random texts of a few bytes, so that pairs and near misses are common,
// at every alignment and length up to a few blocks of sixteen bytes.
TEST(FindPairTest, AgreesWithThePlainSearch) {
  std::mt19937 random(7);
  const std::string alphabet = "  ab*/\xFF\x7F";
  const char pairs[][2] = {{' ', ' '}, {'*', '/'}, {'\xFF', '\xFF'}, {'\x7F', '\xFF'}, {'a', 'a'}};
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 72, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const auto& pair = pairs[random() % std::size(pairs)];
    // Searched in place from an offset, so that the wide loads start
    // at every alignment.
    const std::size_t skip = text.empty() ? 0 : random() % text.size();
    const char* begin = text.data() + skip;
    const char* end = text.data() + text.size();
    ASSERT_EQ(find_pair(begin, end, pair[0], pair[1]) - begin,
              plain_find_pair(text.substr(skip), pair[0], pair[1]))
        << "[" << text.substr(skip) << "] " << int(pair[0]) << " " << int(pair[1]);
  }
}

}  // namespace
}  // namespace kox
