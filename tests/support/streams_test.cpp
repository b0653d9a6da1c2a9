#include "support/streams.h"

#include <gtest/gtest.h>

#include <string>

namespace kox {
namespace {

// Reads everything, pushing back and reading again every byte, the first
// of each piece included.
std::string read_all(InStream& in) {
  std::string got;
  for (int c = in.get(); c != kEndOfInput; c = in.get()) {
    in.unget();
    EXPECT_EQ(in.get(), c);
    got.push_back(static_cast<char>(c));
  }
  return got;
}

TEST(InStreamTest, MemoryInPiecesGivesEveryByteOnce) {
  const std::string text("ab\0\xff\ncdefg", 10);
  for (std::size_t piece : {0, 1, 2, 3, 9, 10, 11}) {
    SCOPED_TRACE(piece);
    InStream in;
    instream_open_memory(in, text.data(), text.size(), {.piece = piece});
    EXPECT_EQ(read_all(in), text);
    EXPECT_FALSE(in.read_failed);
    EXPECT_EQ(in.get(), kEndOfInput);  // the end stays the end
  }
}

TEST(InStreamTest, PiecesAreAtMostTheGivenSize) {
  InStream in;
  instream_open_memory(in, "abcdefg", 7, {.piece = 3});
  std::string sizes;
  while (in.get() != kEndOfInput) {
    sizes += std::to_string(in.end - in.pos + 1);
    in.pos = in.end;  // skip the rest of the piece
  }
  EXPECT_EQ(sizes, "331");
}

TEST(InStreamTest, AFailureAtTheEndComesAfterTheLastByte) {
  InStream in;
  instream_open_memory(in, "abc", 3, {.piece = 2, .fails_at_end = true});
  EXPECT_EQ(in.get(), 'a');
  EXPECT_EQ(in.get(), 'b');
  EXPECT_EQ(in.get(), 'c');
  EXPECT_FALSE(in.read_failed);
  EXPECT_EQ(in.get(), kEndOfInput);
  EXPECT_TRUE(in.read_failed);

  InStream empty;
  instream_open_memory(empty, "", 0, {.fails_at_end = true});
  EXPECT_EQ(empty.get(), kEndOfInput);
  EXPECT_TRUE(empty.read_failed);
}

// Fills of a few bytes are one store of eight copies: every byte value,
// those above 127 too, comes out as many times as asked, and the copies
// past the count are overwritten by what follows.
TEST(OutStreamTest, FillsGiveEachByteAsOftenAsAsked) {
  std::string sink;
  OutStream out;
  outstream_open_string(out, &sink);
  std::string want;
  for (int c = 0; c < 256; ++c) {
    const std::size_t count = static_cast<std::size_t>(c % 11);
    out.fill(static_cast<char>(c), count);
    out.put('|');
    want.append(count, static_cast<char>(c));
    want.push_back('|');
  }
  out.flush();
  EXPECT_EQ(sink, want);
}

}  // namespace
}  // namespace kox
