/*
 * Tests the character-set record, which holds an included list, an excluded list and class bits.
 * It covers parsing a description into that record, membership through charset_contains, building
 * new records by union and difference, changing a record in place by augment and diminish,
 * swapping, and the UTF-8 table built from a set. Most checks compare members, the set's bytes in
 * ascending order, with bytes_where applied to a predicate over all 256 bytes. Some checks read
 * the raw fields instead. Sets with an excluded list come from make_set, because parsing never
 * fills that list. The allocation tests accept either a complete result or the out-of-memory
 * message, and then check that the inputs kept their members.
 */
#include "support/char_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/memory.h"
#include "testing/alloc_sweep.h"
#include "testing/toolkit.h"

namespace kox {
namespace {

using testing::bytes_where;
using testing::members;
using testing::run_with_each_allocation_failing;

// The exact message text expected from any operation that fails on an allocation.
constexpr const char* kOutOfMemory = "Out of memory.\n";

std::string list_text(const char* list) {
  return list == nullptr ? "<none>" : list;
}

// Copies the list with its terminating zero, so a null list stays null and the record owns its own
// buffers.
Owned<char[]> copy_list(const char* list) {
  if (list == nullptr) return nullptr;
  std::size_t size = std::strlen(list) + 1;
  Owned<char[]> copy = allocate_array<char>(size);
  std::memcpy(copy.get(), list, size);
  return copy;
}

// A set with exactly the given fields, as parsing alone cannot make one
// with an excluded list.
CharSetPtr make_set(const char* included, const char* excluded, unsigned char classes) {
  // Takes the fields positionally, in the order included, excluded, classes, and passes ownership
  // of both copies to the new record.
  return CharSetPtr(new CharSet{copy_list(included), copy_list(excluded), classes});
}

// Only for text that must parse: a null set or a set error message fails the current test, but the
// null pointer is still returned to the caller.
CharSetPtr parse(const char* text) {
  ErrorMessage message;
  CharSetPtr set = charset_parse(text, message);
  EXPECT_NE(set, nullptr) << text;
  EXPECT_FALSE(error_is_set(message));
  return set;
}

// members(set) == expected, without allocating, for use while
// allocations are being made to fail.
bool has_members(const CharSet& set, const std::string& expected) {
  // Steps through expected while walking the bytes upward, so expected must be in ascending byte
  // order as members gives it. For example, expected "ab" against a set holding a, b and c fails
  // at c, because next already equals the size.
  std::size_t next = 0;
  for (int c = 0; c < 256; ++c) {
    if (!charset_contains(static_cast<unsigned char>(c), set)) continue;
    if (next == expected.size() || static_cast<unsigned char>(expected[next]) != c) return false;
    ++next;
  }
  return next == expected.size();
}

// Spelled out for ASCII only; unlike std::isalnum it never depends on the locale, so no byte above
// 127 can count.
bool is_alnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A valid parse leaves excluded null. Plain bytes are listed as given, duplicates included. "__"
// gives an underscore, _s a space, _b a backslash, and _q and _Q the two quotes. _x with two hex
// digits of either case gives that byte. _x00 sets CLASS_NUL instead of listing a zero. _A, _a and
// _0 set class bits and add nothing to the list.
TEST(CharSetTest, ParsesPlainCharactersAndEscapes) {
  struct Case {
    const char* text;
    const char* included;
    unsigned char classes;
  };
  const Case cases[] = {
      {"", "", 0},
      {"abc", "abc", 0},
      {"a b", "a b", 0},
      {"xx", "xx", 0},
      {"\xe9\xff", "\xe9\xff", 0},
      {"__", "_", 0},
      {"_s", " ", 0},
      {"_b", "\\", 0},
      {"_q", "'", 0},
      {"_Q", "\"", 0},
      {"_x41", "A", 0},
      {"_x7e", "~", 0},
      {"_x7E", "~", 0},
      {"_xfF", "\xff", 0},
      {"_x09", "\t", 0},
      {"_x5f", "_", 0},
      {"_x00", "", CLASS_NUL},
      {"_A_a_0", "", CLASS_UPPER | CLASS_LOWER | CLASS_DIGIT},
      {"a_A-_x00b", "a-b", CLASS_UPPER | CLASS_NUL},
      {"x__s_sx", "x_s x", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ErrorMessage message;
    CharSetPtr set = charset_parse(c.text, message);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(list_text(set->included.get()), c.included);
    EXPECT_EQ(set->excluded, nullptr);
    EXPECT_EQ(set->classes, c.classes);
  }
}

// Each text has a lone or trailing underscore, an unknown or upper-case escape letter, or an _x
// without two hex digits. The message quotes the whole input, not only the bad escape.
TEST(CharSetTest, BadSyntaxQuotesTheWholeString) {
  const char* bad[] = {"_",   "ab_",  "_z",   "_S",   "_B",    "_X41", "_x",
                       "_x4", "_xg1", "_x4g", "a_x4", "_x_41", "_ _s", "ok_xy0"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    ErrorMessage message;
    EXPECT_EQ(charset_parse(text, message), nullptr);
    EXPECT_EQ(std::string(message.text), "Bad charset syntax: " + std::string(text) + "\n");
  }
}

// The bad underscore sits at offset 200, but only the first 141 characters are quoted, so the
// message never reaches the fault.
TEST(CharSetTest, BadSyntaxMessageShowsAtMost141Characters) {
  std::string text = std::string(200, 'k') + "_";
  for (int i = 0; i < 200; ++i) text[i] = static_cast<char>('a' + i % 26);
  ErrorMessage message;
  EXPECT_EQ(charset_parse(text.c_str(), message), nullptr);
  EXPECT_EQ(std::string(message.text), "Bad charset syntax: " + text.substr(0, 141) + "\n");
}

// Classes reach only ASCII letters and digits, so a byte above 127 belongs only when listed. Byte
// 0 belongs only through CLASS_NUL.
TEST(CharSetTest, ClassesTakeNoBytesAbove127) {
  CharSetPtr classes = parse("_A_a_0");
  EXPECT_EQ(members(*classes), bytes_where(is_alnum));
  CharSetPtr listed = parse("\x80\xc1\xff");
  EXPECT_EQ(members(*listed),
            bytes_where([](unsigned char c) { return c == 0x80 || c == 0xc1 || c == 0xff; }));
  CharSetPtr empty = parse("");
  EXPECT_EQ(members(*empty), "");
  CharSetPtr nul = parse("_x00");
  EXPECT_EQ(members(*nul), bytes_where([](unsigned char c) { return c == 0; }));
}

TEST(CharSetTest, IncludedOverridesExcludedWhichOverridesClasses) {
  // The order of checks is included, then excluded, then classes. 'b' is in both lists and stays a
  // member. 'c' and '9' are excluded despite their classes. 'd' and '0' come in by class. 'A' has
  // no class here. Byte 0 lacks CLASS_NUL.
  CharSetPtr set = make_set("ab", "bcQ9", CLASS_LOWER | CLASS_DIGIT);
  struct Case {
    unsigned char c;
    bool member;
  };
  const Case cases[] = {
      {'a', true}, {'b', true},  {'c', false}, {'d', true}, {'9', false},
      {'0', true}, {'Q', false}, {'A', false}, {0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(charset_contains(c.c, *set), c.member) << c.c;
  // The character 0 ends a list, so only the class can make it a member.
  CharSetPtr nul = make_set("a", "", CLASS_NUL);
  EXPECT_TRUE(charset_contains(0, *nul));
}

TEST(CharSetTest, DifferenceOfUpperCaseAndQ) {
  CharSetPtr upper = parse("_A");
  CharSetPtr q = parse("Q");
  ErrorMessage message;
  // The result keeps the upper-case class and excludes Q rather than listing the 25 remaining
  // letters.
  CharSetPtr result = charset_difference(*upper, *q, message);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->classes, CLASS_UPPER);
  EXPECT_EQ(list_text(result->included.get()), "");
  EXPECT_EQ(list_text(result->excluded.get()), "Q");
  EXPECT_EQ(members(*result),
            bytes_where([](unsigned char c) { return c >= 'A' && c <= 'Z' && c != 'Q'; }));
}

TEST(CharSetTest, UnionRestoresAnExcludedLetterWithoutListingIt) {
  CharSetPtr lower_without_x = make_set(nullptr, "x", CLASS_LOWER);
  CharSetPtr x = parse("x");
  ErrorMessage message;
  // The class already covers x, so the union drops x from the excluded list instead of listing it
  // as included.
  CharSetPtr result = charset_union(*lower_without_x, *x, message);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->classes, CLASS_LOWER);
  EXPECT_EQ(list_text(result->included.get()), "");
  EXPECT_EQ(list_text(result->excluded.get()), "");
  EXPECT_TRUE(charset_contains('x', *result));
}

TEST(CharSetTest, UnionListsEveryWantedOccurrenceInVisitingOrder) {
  CharSetPtr a = make_set("ab", "5", CLASS_DIGIT);
  CharSetPtr b = make_set("bc", "z", CLASS_LOWER);
  ErrorMessage message;
  CharSetPtr result = charset_union(*a, *b, message);
  ASSERT_NE(result, nullptr);
  // a, b wanted but covered by lower case; 5 not wanted yet covered by
  // digits; c wanted and covered; z not wanted, covered.
  EXPECT_EQ(result->classes, CLASS_DIGIT | CLASS_LOWER);
  EXPECT_EQ(list_text(result->included.get()), "");
  EXPECT_EQ(list_text(result->excluded.get()), "5z");

  CharSetPtr plain_a = parse("ab");
  CharSetPtr plain_b = parse("bc");
  // Without classes the lists merge; b appears in both inputs but is listed once.
  result = charset_union(*plain_a, *plain_b, message);
  EXPECT_EQ(list_text(result->included.get()), "abc");
  EXPECT_EQ(list_text(result->excluded.get()), "");
}

// Many option words that add to one set: its lists name each byte at
// most once, so they stay short and each word costs little.
TEST(CharSetTest, RepeatedAugmentsKeepTheListsShort) {
  CharSetPtr target = parse("ab");
  CharSetPtr more = parse("bbcb");
  ErrorMessage message;
  for (int i = 0; i < 20; ++i) {
    // Augmenting with "bbcb" and with the target itself must not let duplicates pile up over the
    // twenty rounds.
    ASSERT_TRUE(charset_augment(*target, *more, message));
    ASSERT_TRUE(charset_augment(*target, *target, message));
  }
  EXPECT_EQ(list_text(target->included.get()), "abc");
  CharSetPtr fewer = parse("a");
  // Diminishing removes a from a set whose only source for a is its included list.
  ASSERT_TRUE(charset_diminish(*target, *fewer, message));
  EXPECT_EQ(members(*target), "bc");
}

// Whatever the lists and classes, every byte must end up a member exactly
// when the set operation says so.
TEST(CharSetTest, UnionAndDifferenceAgreeWithMembershipForEveryByte) {
  struct Fields {
    const char* included;
    const char* excluded;
    unsigned char classes;
  };
  // The sets cover null and empty lists, a byte above 127, lists overlapping their own classes,
  // and all four class bits together.
  const Fields sets[] = {
      {"", nullptr, 0},
      {"abc9\xe9", nullptr, CLASS_DIGIT},
      {"Z", "ab5", CLASS_LOWER | CLASS_DIGIT | CLASS_NUL},
      {"5x", "QZ", CLASS_UPPER},
      {nullptr, "x", CLASS_LOWER},
      {"\x01 ",
       "\xe9"
       "a",
       CLASS_UPPER | CLASS_LOWER | CLASS_DIGIT | CLASS_NUL},
  };
  // All 36 ordered pairs are tried, each set with itself too, on fresh copies so the inputs cannot
  // leak between pairs.
  for (const Fields& fa : sets) {
    for (const Fields& fb : sets) {
      CharSetPtr a = make_set(fa.included, fa.excluded, fa.classes);
      CharSetPtr b = make_set(fb.included, fb.excluded, fb.classes);
      SCOPED_TRACE(list_text(fa.included) + "/" + list_text(fa.excluded) + " with " +
                   list_text(fb.included) + "/" + list_text(fb.excluded));
      ErrorMessage message;
      CharSetPtr both = charset_union(*a, *b, message);
      CharSetPtr only_a = charset_difference(*a, *b, message);
      ASSERT_NE(both, nullptr);
      ASSERT_NE(only_a, nullptr);
      EXPECT_EQ(members(*both), bytes_where([&](unsigned char c) {
                  return charset_contains(c, *a) || charset_contains(c, *b);
                }));
      EXPECT_EQ(members(*only_a), bytes_where([&](unsigned char c) {
                  return charset_contains(c, *a) && !charset_contains(c, *b);
                }));
    }
  }
}

TEST(CharSetTest, AugmentAndDiminishChangeContentsButKeepTheRecord) {
  CharSetPtr set = parse("ab");
  CharSetPtr more = parse("_0");
  CharSetPtr less = parse("b5");
  // Both operations must change the record in place, so its address is kept to compare against.
  const CharSet* const identity = set.get();
  ErrorMessage message;
  EXPECT_TRUE(charset_augment(*set, *more, message));
  EXPECT_EQ(set.get(), identity);
  EXPECT_EQ(members(*set), bytes_where([](unsigned char c) {
              return c == 'a' || c == 'b' || (c >= '0' && c <= '9');
            }));
  EXPECT_TRUE(charset_diminish(*set, *less, message));
  EXPECT_EQ(set.get(), identity);
  EXPECT_EQ(members(*set), bytes_where([](unsigned char c) {
              return c == 'a' || (c >= '0' && c <= '9' && c != '5');
            }));
  // The second arguments are untouched.
  EXPECT_EQ(members(*more), bytes_where([](unsigned char c) { return c >= '0' && c <= '9'; }));
  EXPECT_EQ(list_text(less->included.get()), "b5");
}

TEST(CharSetTest, SwapExchangesAllThreeFields) {
  CharSetPtr a = make_set("ab", "c", CLASS_UPPER);
  CharSetPtr b = make_set(nullptr, "xy", CLASS_DIGIT | CLASS_NUL);
  // The buffer addresses are saved before the swap, to check that the pointers move rather than
  // the text being copied.
  char* a_included = a->included.get();
  char* a_excluded = a->excluded.get();
  char* b_excluded = b->excluded.get();
  charset_swap(*a, *b);
  EXPECT_EQ(a->included, nullptr);
  EXPECT_EQ(a->excluded.get(), b_excluded);
  EXPECT_EQ(a->classes, CLASS_DIGIT | CLASS_NUL);
  EXPECT_EQ(b->included.get(), a_included);
  EXPECT_EQ(b->excluded.get(), a_excluded);
  EXPECT_EQ(b->classes, CLASS_UPPER);
}

TEST(CharSetTest, FailedParseLeavesNothing) {
  // Long enough for the character buffer to need a second block.
  const std::string text = std::string(150, 'p') + "_A_x41";
  // _A becomes a class bit, while _x41 lists an 'A' after the 150 p's.
  const std::string included = std::string(150, 'p') + "A";
  // Each run either fails with the out-of-memory message or yields the complete set; the returned
  // count must be at least 4.
  long failures = run_with_each_allocation_failing([&] {
    ErrorMessage message;
    CharSetPtr set = charset_parse(text.c_str(), message);
    if (set == nullptr) {
      EXPECT_STREQ(message.text, kOutOfMemory);
      return;
    }
    EXPECT_FALSE(error_is_set(message));
    EXPECT_STREQ(set->included.get(), included.c_str());
    EXPECT_EQ(set->classes, CLASS_UPPER);
  });
  // At least the record, the character buffer, its second block and the list.
  EXPECT_GE(failures, 4);
}

TEST(CharSetTest, FailedUnionOrDifferenceLeavesInputsUnchanged) {
  CharSetPtr a = make_set("ab", "5", CLASS_DIGIT | CLASS_UPPER);
  CharSetPtr b = make_set("Kc", "z", CLASS_LOWER);
  const std::string a_members = members(*a);
  const std::string b_members = members(*b);
  // Kept to check, after all the runs, that neither combining operation replaced the first input's
  // lists.
  char* const a_included = a->included.get();
  char* const a_excluded = a->excluded.get();

  using Combine = CharSetPtr (*)(const CharSet&, const CharSet&, ErrorMessage&);
  for (Combine combine : {Combine{charset_union}, Combine{charset_difference}}) {
    long failures = run_with_each_allocation_failing([&] {
      ErrorMessage message;
      CharSetPtr result = combine(*a, *b, message);
      if (result == nullptr) {
        EXPECT_STREQ(message.text, kOutOfMemory);
      } else {
        EXPECT_FALSE(error_is_set(message));
      }
      // has_members is used here because it allocates nothing while allocations are set to fail.
      EXPECT_TRUE(has_members(*a, a_members));
      EXPECT_TRUE(has_members(*b, b_members));
    });
    // At least the record, the two buffers and the two lists.
    EXPECT_GE(failures, 5);
  }
  EXPECT_EQ(a->included.get(), a_included);
  EXPECT_EQ(a->excluded.get(), a_excluded);
  EXPECT_STREQ(a->included.get(), "ab");
  EXPECT_STREQ(b->included.get(), "Kc");
  EXPECT_STREQ(b->excluded.get(), "z");
}

TEST(CharSetTest, FailedAugmentOrDiminishLeavesTheSetUnchanged) {
  CharSetPtr b = make_set("Kc", "z", CLASS_LOWER);
  using Modify = bool (*)(CharSet&, const CharSet&, ErrorMessage&);
  for (Modify modify : {Modify{charset_augment}, Modify{charset_diminish}}) {
    // n counts up from 1 and fails allocation n on a fresh target each time. The loop ends at the
    // first n that is never reached, which is when the operation completed.
    for (long n = 1;; ++n) {
      SCOPED_TRACE(n);
      CharSetPtr target = make_set("ab", "5", CLASS_DIGIT | CLASS_UPPER);
      const std::string before = members(*target);
      char* const included = target->included.get();
      long live = testing::live_allocations();
      ErrorMessage message;
      testing::fail_allocation_at(n);
      bool changed = modify(*target, *b, message);
      bool failed = testing::allocation_failure_hit();
      testing::fail_allocation_at(0);
      EXPECT_EQ(changed, !failed);
      // Success or failure alike must leave no extra live allocation.
      EXPECT_EQ(testing::live_allocations(), live);
      if (failed) {
        EXPECT_STREQ(message.text, kOutOfMemory);
        EXPECT_EQ(target->included.get(), included);
        EXPECT_EQ(members(*target), before);
      } else {
        EXPECT_FALSE(error_is_set(message));
        // Either operation changes this target: augment adds the lower-case letters, and diminish
        // removes a and b, which b's class covers.
        EXPECT_NE(members(*target), before);
      }
      if (!failed) break;
    }
  }
}

// In the UTF-8 mode a multi-byte character belongs by its class alone;
// ASCII and invalid bytes belong as the bytes do.
TEST(CharTableTest, CharactersBelongByClassBeyondAscii) {
  struct Case {
    const char* set;
    std::string text;
    bool member;
  };
  // Multi-byte characters belong by class only, and listing their bytes does not help. "\xE2 "
  // starts an invalid sequence, so E2 is judged as a listed byte. In "e\xCC\x81" the combining
  // mark follows its base, so the base e decides.
  const Case cases[] = {
      {"_a_A_0", "\xC3\xA9", true},      // é Ll
      {"_a_A_0", "\xC3\x9F", true},      // ß Ll
      {"_a_A_0", "\xE6\xBC\xA2", true},  // 漢 Lo counts as lower case
      {"_A", "\xE6\xBC\xA2", false},
      {"_A", "\xC7\x85", true},                 // ǅ Lt counts as upper case
      {"_0", "\xEF\xBC\x93", true},             // ３ Nd
      {"_a_A_0", "\xE2\x80\x94", false},        // — no class
      {"_a_A_0", "\xE2\x94\x82", false},        // │
      {"\xE2\x94\x82", "\xE2\x94\x82", false},  // listing its bytes does not make it one
      {"\xE2\x94\x82", "\xE2 ", true},          // but a lone E2 belongs as the byte
      {"_xFF", "\xFF", true},
      {"_a", "e\xCC\x81", true},  // a base with its mark, as the base
      {"_A", "e\xCC\x81", false},
      {"> ", ">", true},
      {"> ", "\xC2\xBB", false},  // »
  };
  for (const Case& c : cases) {
    const CharSetPtr set = testing::parse_set(c.set);
    ASSERT_NE(set, nullptr);
    // contains_char receives the span of the whole case text and is expected to judge the
    // character at its start.
    const CharTable table(*set);
    EXPECT_EQ(table.contains_char(c.text.data(), c.text.data() + c.text.size()), c.member)
        << c.set << " / " << ::testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace kox
