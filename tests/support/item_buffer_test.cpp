/*
 * Tests the item buffer: items of one fixed size are appended into a chain of blocks, and stored
 * items never move. The first block's capacity depends on the item size, and the next block holds
 * twice as many. Each block records base, the index of its first item, and fill_block points at
 * the block taking appends. buffer_to_array copies all the items into one array in order and
 * leaves the buffer unchanged. The failure tests check that a failed allocation reports out of
 * memory, leaks nothing and leaves the count unchanged.
 */
#include "support/item_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory.h"
#include "testing/alloc_sweep.h"

namespace kox {
namespace {

using testing::allocation_failure_hit;
using testing::fail_allocation_at;
using testing::live_allocations;
using testing::run_with_each_allocation_failing;

// The exact message expected when an allocation fails.
constexpr const char* kOutOfMemory = "Out of memory.\n";

// A message that no operation writes, to see whether one was touched.
ErrorMessage sentinel_message() {
  ErrorMessage message;
  error_set(message, "untouched\n");
  return message;
}

// Fails the current test on a null buffer, but still returns it.
ItemBufferPtr make_buffer(std::size_t item_size) {
  ErrorMessage message;
  ItemBufferPtr buffer = buffer_create(item_size, message);
  EXPECT_NE(buffer, nullptr);
  return buffer;
}

// Appends the characters 'a', 'b', ... cycling through the alphabet,
// starting at the alphabet position `from`.
void append_letters(ItemBuffer& buffer, std::size_t count, std::size_t from = 0) {
  ErrorMessage message;
  for (std::size_t i = 0; i < count; ++i) {
    char c = static_cast<char>('a' + (from + i) % 26);
    ASSERT_TRUE(buffer_append(buffer, &c, message));
  }
}

// Builds the same sequence that append_letters stores, for comparison.
std::string letters(std::size_t count, std::size_t from = 0) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('a' + (from + i) % 26);
  return text;
}

std::string array_text(const ItemBuffer& buffer) {
  ErrorMessage message;
  Owned<char[]> array = buffer_to_array<char>(buffer, message);
  if (array == nullptr) return "<none>";
  return std::string(array.get(), buffer_count(buffer));
}

TEST(ItemBufferTest, FirstBlockCapacityAndDoubling) {
  struct Case {
    std::size_t item_size;
    std::size_t first_capacity;
  };
  // The capacities agree with 124 bytes divided by the item size, rounded down, but never fewer
  // than 4. So 6-byte items give 20, and 32-byte items give 4.
  const Case cases[] = {{1, 124}, {4, 31}, {6, 20}, {31, 4}, {32, 4}, {41, 4}, {62, 4}, {200, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item_size);
    ItemBufferPtr buffer = make_buffer(c.item_size);
    ASSERT_NE(buffer, nullptr);
    ItemBlock* first = buffer->first_block.get();
    EXPECT_EQ(first->capacity, c.first_capacity);
    unsigned char* first_items = first->items.get();

    std::string item(c.item_size, 'x');
    ErrorMessage message;
    // Appends one item more than the first block holds. With 4-byte items, 32 appends leave one
    // item in a second block of 62 with base 31. Byte 0 of each item is tagged with its index.
    for (std::size_t i = 0; i <= c.first_capacity; ++i) {
      item[0] = static_cast<char>(i);
      buffer_append(*buffer, item.data(), message);
    }
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(buffer->fill_block, first->next.get());
    EXPECT_EQ(first->next->capacity, 2 * c.first_capacity);
    EXPECT_EQ(first->next->base, c.first_capacity);
    EXPECT_EQ(first->next->count, 1u);
    EXPECT_EQ(buffer_count(*buffer), c.first_capacity + 1);
    // Stored items never move.
    EXPECT_EQ(first->items.get(), first_items);
    EXPECT_EQ(first_items[(c.first_capacity - 1) * c.item_size],
              static_cast<unsigned char>(c.first_capacity - 1));
  }
}

TEST(ItemBufferTest, CharactersAcrossThreeBlocksComeBackInOrder) {
  ItemBufferPtr buffer = make_buffer(1);
  // 124 letters fill the first block, and the 125th opens a block of 248.
  append_letters(*buffer, 125);
  EXPECT_EQ(buffer->first_block->next->capacity, 248u);
  EXPECT_EQ(array_text(*buffer), letters(125));

  // The first two blocks hold 124 + 248 = 372 items, so the 373rd starts a third block of 496 at
  // base 372.
  append_letters(*buffer, 248, 125);  // 373 items: one into a third block
  ItemBlock* third = buffer->first_block->next->next.get();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->capacity, 496u);
  EXPECT_EQ(third->base, 372u);
  EXPECT_EQ(buffer_count(*buffer), 373u);
  EXPECT_EQ(array_text(*buffer), letters(373));
  // Converting leaves the buffer as it was.
  EXPECT_EQ(array_text(*buffer), letters(373));
}

TEST(ItemBufferTest, SixByteRecordsKeepTheirBytes) {
  struct Record {
    short a;
    short b;
    unsigned char c;
    char d;
  };
  static_assert(sizeof(Record) == 6);
  ItemBufferPtr buffer = make_buffer(sizeof(Record));
  ErrorMessage message;
  for (short i = 0; i < 21; ++i) {
    Record r{i, static_cast<short>(-i), static_cast<unsigned char>(200 + i), 'r'};
    buffer_append(*buffer, &r, message);
  }
  // 21 records: 20 fill the first block, and the second doubles to 40.
  EXPECT_EQ(buffer->first_block->next->capacity, 40u);
  Owned<Record[]> array = buffer_to_array<Record>(*buffer, message);
  ASSERT_NE(array, nullptr);
  for (short i = 0; i < 21; ++i) {
    EXPECT_EQ(array[i].a, i);
    EXPECT_EQ(array[i].b, -i);
    EXPECT_EQ(array[i].c, 200 + i);
    EXPECT_EQ(array[i].d, 'r');
  }
}

TEST(ItemBufferTest, EmptyBufferHasNothingAndLeavesMessageAlone) {
  ItemBufferPtr buffer = make_buffer(1);
  EXPECT_EQ(buffer_count(*buffer), 0u);
  ErrorMessage message = sentinel_message();
  // An empty buffer yields a null array without writing the message, so here null is not an error.
  EXPECT_EQ(buffer_to_array<char>(*buffer, message), nullptr);
  EXPECT_STREQ(message.text, "untouched\n");
}

TEST(ItemBufferTest, FailedAppendLeavesBufferUnchangedAndUsable) {
  ItemBufferPtr buffer = make_buffer(1);
  append_letters(*buffer, 124);
  // After 124 letters the first block is full, so the next append must allocate a block record and
  // then its storage; each is made to fail in turn.
  for (long failing = 1; failing <= 2; ++failing) {  // block record, then its storage
    SCOPED_TRACE(failing);
    long before = live_allocations();
    ErrorMessage message;
    char c = '!';
    fail_allocation_at(failing);
    bool appended = buffer_append(*buffer, &c, message);
    bool hit = allocation_failure_hit();
    fail_allocation_at(0);
    EXPECT_TRUE(hit);
    EXPECT_FALSE(appended);
    EXPECT_STREQ(message.text, kOutOfMemory);
    EXPECT_EQ(live_allocations(), before);
    EXPECT_EQ(buffer->first_block->next, nullptr);
    EXPECT_EQ(buffer_count(*buffer), 124u);
    EXPECT_EQ(array_text(*buffer), letters(124));
  }
  // The buffer must still accept items after the failed appends.
  append_letters(*buffer, 1, 124);
  EXPECT_EQ(array_text(*buffer), letters(125));
}

TEST(ItemBufferTest, EveryAllocationFailureIsReportedAndLeavesNothing) {
  long failures = run_with_each_allocation_failing([] {
    ErrorMessage message;
    ItemBufferPtr buffer = buffer_create(1, message);
    if (buffer == nullptr) {
      EXPECT_STREQ(message.text, kOutOfMemory);
      return;
    }
    std::size_t stored = 0;
    // 400 appends run past 124 + 248 = 372, so a third block is needed. After each append, the
    // count must match the appends that succeeded.
    for (int i = 0; i < 400; ++i) {
      char c = static_cast<char>('a' + i % 26);
      ErrorMessage append_message;
      if (buffer_append(*buffer, &c, append_message)) {
        ++stored;
      } else {
        EXPECT_STREQ(append_message.text, kOutOfMemory);
      }
      EXPECT_EQ(buffer_count(*buffer), stored);
    }
    ErrorMessage array_message;
    Owned<char[]> array = buffer_to_array<char>(*buffer, array_message);
    EXPECT_STREQ(array_message.text, array == nullptr ? kOutOfMemory : "");
  });
  // At least the buffer, the blocks of 248 and 496 items and the array.
  EXPECT_GE(failures, 4);
}

}  // namespace
}  // namespace kox
