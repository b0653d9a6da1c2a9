#include "support/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/unicode_properties.h"

namespace kox {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  char32_t code_point;  // kInvalidByte for an invalid first byte
  std::size_t length;
};

// The boundaries of each row of the well-formed byte sequences table, then
// each way a sequence can be ill-formed. An invalid byte is one character
// of length 1, whatever follows it.
const std::vector<DecodeCase> kDecodeCases = {
    {"nul", std::string(1, '\0'), 0x00, 1},
    {"last ascii", "\x7F", 0x7F, 1},
    {"first 2-byte", "\xC2\x80", 0x80, 2},
    {"e acute", "\xC3\xA9", 0xE9, 2},
    {"last 2-byte", "\xDF\xBF", 0x7FF, 2},
    {"first 3-byte", "\xE0\xA0\x80", 0x800, 3},
    {"euro", "\xE2\x82\xAC", 0x20AC, 3},
    {"last before ED", "\xEC\xBF\xBF", 0xCFFF, 3},
    {"first after ED", "\xED\x80\x80", 0xD000, 3},
    {"last before surrogates", "\xED\x9F\xBF", 0xD7FF, 3},
    {"first after surrogates", "\xEE\x80\x80", 0xE000, 3},
    {"last 3-byte", "\xEF\xBF\xBF", 0xFFFF, 3},
    {"first 4-byte", "\xF0\x90\x80\x80", 0x10000, 4},
    {"thumbs up", "\xF0\x9F\x91\x8D", 0x1F44D, 4},
    {"last F3", "\xF3\xBF\xBF\xBF", 0xFFFFF, 4},
    {"first F4", "\xF4\x80\x80\x80", 0x100000, 4},
    {"last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
    {"ascii stops before continuation", "a\x80", 'a', 1},
    {"well-formed then more", "\xC3\xA9\xC3\xA9", 0xE9, 2},

    {"lone continuation 80", "\x80", kInvalidByte, 1},
    {"lone continuation BF", "\xBF\xBF", kInvalidByte, 1},
    {"overlong 2-byte C0", "\xC0\x80", kInvalidByte, 1},
    {"overlong 2-byte C1", "\xC1\xBF", kInvalidByte, 1},
    {"overlong 3-byte", "\xE0\x80\x80", kInvalidByte, 1},
    {"overlong 3-byte highest", "\xE0\x9F\xBF", kInvalidByte, 1},
    {"overlong 4-byte", "\xF0\x80\x80\x80", kInvalidByte, 1},
    {"overlong 4-byte highest", "\xF0\x8F\xBF\xBF", kInvalidByte, 1},
    {"first surrogate", "\xED\xA0\x80", kInvalidByte, 1},
    {"last surrogate", "\xED\xBF\xBF", kInvalidByte, 1},
    {"above U+10FFFF", "\xF4\x90\x80\x80", kInvalidByte, 1},
    {"F5", "\xF5\x80\x80\x80", kInvalidByte, 1},
    {"F8", "\xF8\x88\x80\x80\x80", kInvalidByte, 1},
    {"FE", "\xFE", kInvalidByte, 1},
    {"FF", "\xFF", kInvalidByte, 1},
    {"2-byte lead at end", "\xC3", kInvalidByte, 1},
    {"3-byte with one continuation at end", "\xE2\x82", kInvalidByte, 1},
    {"4-byte with two continuations at end", "\xF0\x9F\x91", kInvalidByte, 1},
    {"2-byte lead before ascii",
     "\xC3"
     "A",
     kInvalidByte, 1},
    {"3-byte broken at second", "\xE2(\xA1", kInvalidByte, 1},
    {"3-byte broken at third", "\xE2\x82(", kInvalidByte, 1},
    {"4-byte broken at fourth", "\xF0\x9F\x91(", kInvalidByte, 1},
    {"lead after lead", "\xE2\xE2\x82\xAC", kInvalidByte, 1},
};

TEST(Utf8DecodeTest, WellFormedAndIllFormedSequences) {
  for (const DecodeCase& c : kDecodeCases) {
    const DecodedChar got = utf8_decode(c.bytes.data(), c.bytes.data() + c.bytes.size());
    EXPECT_EQ(got.code_point, c.code_point) << c.name;
    EXPECT_EQ(got.length, c.length) << c.name;
  }
}

// A sequence cut short by `end` is invalid even when the bytes after `end`
// would complete it.
TEST(Utf8DecodeTest, ReadsNothingAtOrAfterEnd) {
  const std::string whole[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x91\x8D"};
  for (const std::string& bytes : whole) {
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      const DecodedChar got = utf8_decode(bytes.data(), bytes.data() + cut);
      EXPECT_EQ(got.code_point, kInvalidByte) << bytes.size() << " bytes cut to " << cut;
      EXPECT_EQ(got.length, 1u);
    }
  }
}

// The plain encoding of a scalar value, into `out`; returns its length.
std::size_t encode(char32_t c, unsigned char* out) {
  if (c < 0x80) {
    out[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | c >> 6);
    out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | c >> 12);
    out[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | c >> 18);
  out[1] = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  return 4;
}

bool is_scalar_value(char32_t c) {
  return c < 0x110000 && (c < 0xD800 || c > 0xDFFF);
}

// A well-formed sequence is exactly the encoding of a scalar value: take
// the payload bits of the first n bytes for each n, and keep the result if
// encoding it again gives those bytes back.
DecodedChar reference_decode(const unsigned char* bytes, std::size_t size) {
  for (std::size_t n = 1; n <= 4 && n <= size; ++n) {
    char32_t c = n == 1 ? bytes[0] : bytes[0] & (0x7Fu >> n);
    for (std::size_t i = 1; i < n; ++i) c = c << 6 | (bytes[i] & 0x3F);
    unsigned char again[4];
    if (!is_scalar_value(c) || encode(c, again) != n) continue;
    bool same = true;
    for (std::size_t i = 0; i < n; ++i) same = same && again[i] == bytes[i];
    if (same) return {c, n};
  }
  return {kInvalidByte, 1};
}

// Compares with the reference; the byte after `size` completes any
// truncated sequence, so reading past the end would show.
bool agrees_with_reference(unsigned char* buffer, std::size_t size) {
  buffer[size] = 0x80;
  const char* text = reinterpret_cast<const char*>(buffer);
  const DecodedChar got = utf8_decode(text, text + size);
  const DecodedChar want = reference_decode(buffer, size);
  if (got.code_point == want.code_point && got.length == want.length) return true;
  ADD_FAILURE() << "bytes " << std::hex << int{buffer[0]} << ' ' << int{buffer[1]} << ' '
                << int{buffer[2]} << ' ' << int{buffer[3]} << " (" << size << ") decode to "
                << static_cast<unsigned>(got.code_point) << '/' << got.length << ", want "
                << static_cast<unsigned>(want.code_point) << '/' << want.length;
  return false;
}

TEST(Utf8DecodeTest, EveryScalarValueRoundTrips) {
  int failures = 0;
  for (char32_t c = 0; c < 0x110000 && failures < 10; ++c) {
    if (!is_scalar_value(c)) continue;
    unsigned char bytes[4];
    const std::size_t size = encode(c, bytes);
    const char* text = reinterpret_cast<const char*>(bytes);
    const DecodedChar got = utf8_decode(text, text + size);
    if (got.code_point != c || got.length != size) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
      ++failures;
    }
  }
}

TEST(Utf8DecodeTest, EverySequenceOfUpToThreeBytesMatchesReference) {
  unsigned char buffer[5] = {};
  int failures = 0;
  for (unsigned a = 0; a < 256 && failures < 10; ++a) {
    buffer[0] = static_cast<unsigned char>(a);
    if (!agrees_with_reference(buffer, 1)) ++failures;
    for (unsigned b = 0; b < 256; ++b) {
      buffer[0] = static_cast<unsigned char>(a);
      buffer[1] = static_cast<unsigned char>(b);
      if (!agrees_with_reference(buffer, 2)) ++failures;
      for (unsigned c = 0; c < 256; ++c) {
        buffer[2] = static_cast<unsigned char>(c);
        if (!agrees_with_reference(buffer, 3)) ++failures;
      }
    }
  }
}

TEST(Utf8DecodeTest, FourByteSequencesMatchReference) {
  unsigned char buffer[5] = {};
  int failures = 0;
  // Every 4-byte lead and second byte, with later bytes at the edges of
  // the continuation range.
  const unsigned edges[] = {0x00, 0x41, 0x7F, 0x80, 0xBF, 0xC0, 0xFF};
  for (unsigned a = 0xF0; a < 0x100; ++a) {
    for (unsigned b = 0; b < 256; ++b) {
      for (unsigned c : edges) {
        for (unsigned d : edges) {
          buffer[0] = static_cast<unsigned char>(a);
          buffer[1] = static_cast<unsigned char>(b);
          buffer[2] = static_cast<unsigned char>(c);
          buffer[3] = static_cast<unsigned char>(d);
          if (!agrees_with_reference(buffer, 4) && ++failures >= 10) return;
        }
      }
    }
  }
  // Random bytes, half of them continuation bytes.
  std::mt19937 random(12);
  for (int i = 0; i < 1'000'000; ++i) {
    const unsigned bits = random();
    buffer[0] = static_cast<unsigned char>(0xC0 | (bits & 0x3F));
    for (int j = 1; j < 4; ++j) {
      const unsigned byte = bits >> (8 * j) & 0xFF;
      buffer[j] = static_cast<unsigned char>(byte & 0x80 ? (byte & 0xBF) : byte);
    }
    if (!agrees_with_reference(buffer, 4) && ++failures >= 10) return;
  }
}

std::string utf8(char32_t c) {
  unsigned char bytes[4];
  const std::size_t size = encode(c, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), size);
}

using Steps = std::vector<std::pair<std::size_t, int>>;  // (length, width) of each step

Steps steps_of(const std::string& text) {
  Steps steps;
  const char* end = text.data() + text.size();
  for (const char* pos = text.data(); pos < end;) {
    const CharStep step = char_step(pos, end);
    steps.emplace_back(step.length, step.width);
    if (step.length == 0 || step.length > static_cast<std::size_t>(end - pos)) {
      ADD_FAILURE() << "step of " << step.length << " at " << (pos - text.data());
      break;
    }
    pos += step.length;
  }
  return steps;
}

struct StepCase {
  const char* name;
  std::string text;
  Steps steps;
};

TEST(CharStepTest, CharactersWithTheirZeroWidthFollowers) {
  const std::string acute = utf8(0x301);  // Mn, width 0
  const std::string circumflex = utf8(0x302);
  const std::string zwj = utf8(0x200D);  // Cf, width 0
  const std::string soft_hyphen = utf8(0xAD);
  const std::string selector = utf8(0xFE0F);  // Mn
  const std::string han = utf8(0x6F22);       // wide
  const std::string thumbs_up = utf8(0x1F44D);
  const std::vector<StepCase> cases = {
      {"ascii", "ab", {{1, 1}, {1, 1}}},
      {"precomposed", "\xC3\xA9x", {{2, 1}, {1, 1}}},
      {"base and mark", "e" + acute + "x", {{3, 1}, {1, 1}}},
      {"base and two marks", "e" + acute + circumflex, {{5, 1}}},
      {"wide base and mark", han + acute, {{5, 2}}},
      {"emoji with selector and joiner",
       thumbs_up + selector + zwj + "a",
       {{4 + 3 + 3, 2}, {1, 1}}},
      {"soft hyphen is width 1 and stands alone", "a" + soft_hyphen, {{1, 1}, {2, 1}}},
      {"mark at the start stands alone", acute + "x", {{2, 0}, {1, 1}}},
      {"marks at the start join each other", acute + acute + "x", {{4, 0}, {1, 1}}},
      // So the words of "ab ́cd" are "ab" and "́cd": the mark starts the second.
      {"mark after space stands alone",
       "ab " + acute + "cd",
       {{1, 1}, {1, 1}, {1, 1}, {2, 0}, {1, 1}, {1, 1}}},
      {"mark after tab stands alone", "\t" + acute, {{1, 1}, {2, 0}}},
      {"mark joins an invalid byte", "\xFF" + acute, {{3, 1}}},
      {"invalid byte is not a mark", "e\x80", {{1, 1}, {1, 1}}},
      {"truncated mark is an invalid byte", "e\xCC", {{1, 1}, {1, 1}}},
      {"surrogate bytes are three invalid bytes", "\xED\xA0\x80", {{1, 1}, {1, 1}, {1, 1}}},
      {"wide characters", han + han, {{3, 2}, {3, 2}}},
  };
  for (const StepCase& c : cases) EXPECT_EQ(steps_of(c.text), c.steps) << c.name;
}

// The grouping rule written the long way: decode every character, then
// put each zero-width character with the one before it unless there is
// none or it is white space.
Steps reference_steps(const std::string& text) {
  Steps steps;
  const char* end = text.data() + text.size();
  bool previous_is_space = true;  // the start of the line
  for (const char* pos = text.data(); pos < end;) {
    const DecodedChar c = utf8_decode(pos, end);
    const bool zero_width = display_width(c.code_point) == 0;
    if (zero_width && !previous_is_space) {
      steps.back().first += c.length;
    } else {
      steps.emplace_back(c.length, display_width(c.code_point));
    }
    previous_is_space = c.code_point == ' ' || c.code_point == '\t' || c.code_point == '\n' ||
                        c.code_point == '\v' || c.code_point == '\f' || c.code_point == '\r';
    pos += c.length;
  }
  return steps;
}

TEST(CharStepTest, RandomTextMatchesReferenceGrouping) {
  // ASCII (with a run long enough to be scanned in chunks), invalid or
  // cut-short sequences, and zero-width, wide and other characters.
  std::vector<std::string> pieces = {
      "a",        "Z",    " ",    "\t",       "\r",           "a longer run of plain ASCII text",
      "\xFF",     "\x80", "\xC3", "\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80",
      "\xC0\xAF", "\x01", "\x7F"};
  // Also characters of blocks of one width and of mixed blocks (Cyrillic
  // with its combining marks, CJK beside the hexagrams).
  for (char32_t c : {0xE9, 0x301, 0x20DD, 0x200D, 0xAD, 0xFE0F, 0x6F22, 0xFF21, 0x1F44D, 0xE0041,
                     0x416, 0x483, 0x4E00, 0x4DC0, 0x3002, 0x5D0, 0x5B0}) {
    pieces.push_back(utf8(c));
  }
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int count = static_cast<int>(random() % 12);
    for (int j = 0; j < count; ++j) text += pieces[random() % pieces.size()];
    // Cut anywhere, so that sequences are also truncated by the end.
    if (!text.empty() && random() % 2 == 0) text.resize(random() % text.size());

    const Steps want = reference_steps(text);
    ASSERT_EQ(steps_of(text), want) << testing::PrintToString(text);
    std::size_t columns = 0;
    for (const auto& step : want) columns += static_cast<std::size_t>(step.second);
    const TextExtent extent = measure_text(text.data(), text.data() + text.size());
    ASSERT_EQ(extent.characters, want.size()) << testing::PrintToString(text);
    ASSERT_EQ(extent.columns, columns) << testing::PrintToString(text);
    ASSERT_EQ(measure_columns(text.data(), text.data() + text.size()), columns)
        << testing::PrintToString(text);
  }
}

// Stepping back from every boundary of forward stepping lands on the
// boundary before it, over the same random texts as above (white space
// here is the space alone, as in stored lines).
TEST(CharStepBackTest, RetracesTheForwardSteps) {
  std::vector<std::string> pieces = {"a",
                                     " ",
                                     "\xFF",
                                     "\x80",
                                     "\xC3",
                                     "\xE2\x82",
                                     "\xE2\x94\x82",
                                     "\xED\xA0\x80",
                                     "\xC0\xAF",
                                     "\xF0\x9F\x91\x8D"};
  for (char32_t c : {0xE9, 0x301, 0x20DD, 0x200D, 0xFE0F, 0x6F22, 0xE0041}) {
    pieces.push_back(utf8(c));
  }
  std::mt19937 random(11);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int count = static_cast<int>(random() % 10);
    for (int j = 0; j < count; ++j) text += pieces[random() % pieces.size()];
    const char* begin = text.data();
    const char* end = begin + text.size();
    std::vector<std::size_t> boundaries{0};
    for (const char* p = begin; p < end; p += char_step(p, end).length) {
      boundaries.push_back(static_cast<std::size_t>(p + char_step(p, end).length - begin));
    }
    for (std::size_t k = boundaries.size() - 1; k > 0; --k) {
      ASSERT_EQ(char_step_back(begin, begin + boundaries[k]), boundaries[k] - boundaries[k - 1])
          << testing::PrintToString(text) << " at " << boundaries[k];
    }
  }
}

TEST(CharSpanTest, SameCharacterMeansSameBytesAndSameExtent) {
  const std::string e_acute = "e\xCC\x81";
  const std::string text = e_acute + "x";
  EXPECT_TRUE(same_char(text.data(), 3, text.data(), text.data() + text.size()));
  // "e" is not "e" U+0301, though its byte is their first.
  EXPECT_FALSE(same_char("e", 1, text.data(), text.data() + text.size()));
  const std::string e = "e";
  EXPECT_FALSE(same_char(text.data(), 3, e.data(), e.data() + 1));
  // A cut-short sequence is not the whole one.
  const std::string bar = "\xE2\x94\x82";
  const std::string cut = "\xE2\x94 ";
  EXPECT_FALSE(same_char(bar.data(), 3, cut.data(), cut.data() + 3));
}

}  // namespace
}  // namespace kox
