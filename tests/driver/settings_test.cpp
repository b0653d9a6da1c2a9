/*
 * Checks the option-word parser: digit_value, parse_decimal and parse_option, run against the rows
 * of option_table. Results are compared through describe, which prints every number, switch and
 * touch field by name, so a failed comparison shows which field differs. Word cases apply their
 * words in order to a fresh Settings and compare it with a default Settings changed by the case's
 * lambda. Set words run in a fixture that builds the three character sets first, so the edits, the
 * error messages and the injected allocation failures all act on sets that already exist.
 */
#include "driver/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/options.h"
#include "testing/alloc_hook.h"
#include "testing/toolkit.h"

namespace kox {
namespace {

TEST(SettingsTest, DigitValue) {
  struct Case {
    char c;
    int value;
  };
  // '/' and ':' sit right next to '0' and '9'; the high bytes may be negative where char is
  // signed, and they must still give -1.
  const Case cases[] = {{'0', 0}, {'5', 5},  {'9', 9},  {'/', -1},    {':', -1},
                        {0, -1},  {'a', -1}, {' ', -1}, {'\xb9', -1}, {'\xf0', -1}};
  for (const Case& c : cases) EXPECT_EQ(digit_value(c.c), c.value) << int(c.c);
}

TEST(SettingsTest, ParseDecimal) {
  struct Case {
    const char* text;
    bool ok;
    // The number stays at -1 when the text has no leading digit, as with "", "x5" and "-1".
    long number;  // what the caller's -1 becomes
  };
  // Digits are read up to the first non-digit ("12ab" gives 12); the limit is on the value and not
  // on the count of digits, so "0000009999" passes and "0000010000" fails, and a failure leaves
  // the number untouched.
  const Case cases[] = {
      {"", true, -1},
      {"x5", true, -1},
      {"-1", true, -1},
      {"0", true, 0},
      {"7", true, 7},
      {"00072", true, 72},
      {"12ab", true, 12},
      {"9999", true, 9999},
      {"1000", true, 1000},
      {"0000009999", true, 9999},
      {"10000", false, -1},
      {"99999", false, -1},
      {"0000010000", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    long number = -1;
    EXPECT_EQ(parse_decimal(c.text, number), c.ok);
    EXPECT_EQ(number, c.number);
  }
}

// The value of a number or switch row's field; touch unset is -1.
long value_of(const Settings& s, const OptionRow& row) {
  switch (row.kind) {
    case OptionKind::kNumber:
      return s.*row.number;
    case OptionKind::kSwitch:
      return s.*row.flag;
    case OptionKind::kTouch: {
      const std::optional<bool>& touch = s.*row.touch;
      return touch ? *touch : -1;
    }
    default:
      return 0;
  }
}

// The number and switch fields, named, so that a mismatch says which.
std::string describe(const Settings& s) {
  std::string text;
  for (const OptionRow& row : option_table()) {
    // Word and set rows have no number to print, so they are left out.
    if (row.kind == OptionKind::kWord || row.kind == OptionKind::kCharSet) continue;
    text += std::string(row.name) + "=" + std::to_string(value_of(s, row)) + " ";
  }
  return text;
}

struct WordCase {
  std::vector<const char*> words;  // applied in order; only the last may fail
  std::function<void(Settings&)> expected_change;
  bool help;
  bool version;
  const char* message;
};

void check_words(const WordCase& c) {
  std::string trace;
  for (const char* word : c.words) trace += std::string("[") + word + "]";
  SCOPED_TRACE(trace);
  Settings actual;
  Settings expected;
  bool help = false;
  bool version = false;
  ErrorMessage message;
  bool applied = true;
  for (const char* word : c.words) applied = parse_option(word, actual, help, version, message);
  // A null change means the words leave every field at its default.
  if (c.expected_change) c.expected_change(expected);
  EXPECT_EQ(describe(actual), describe(expected));
  EXPECT_EQ(help, c.help);
  EXPECT_EQ(version, c.version);
  // A word list counts as accepted exactly when the expected message is empty.
  EXPECT_EQ(applied, *c.message == 0);
  EXPECT_STREQ(message.text, c.message);
}

// Worked cases: a bare number sets prefix for 0 and 8 but width for 9 and 72; a letter without
// digits takes its row's alone value (w 79, T 8, h 1, r 3); "p" and "s" on their own bring back
// the default; a leading '-' is skipped.
TEST(SettingsTest, AcceptedWords) {
  const WordCase cases[] = {
      {{""}, nullptr, 0, 0, ""},
      {{"-"}, nullptr, 0, 0, ""},
      {{"help"}, nullptr, 1, 0, ""},
      {{"-help"}, nullptr, 1, 0, ""},
      {{"version"}, nullptr, 0, 1, ""},
      {{"-version"}, nullptr, 0, 1, ""},
      {{"72"}, [](Settings& s) { s.width = 72; }, 0, 0, ""},
      {{"8"}, [](Settings& s) { s.prefix = 8; }, 0, 0, ""},
      {{"9"}, [](Settings& s) { s.width = 9; }, 0, 0, ""},
      {{"0"}, [](Settings& s) { s.prefix = 0; }, 0, 0, ""},
      {{"00072"}, [](Settings& s) { s.width = 72; }, 0, 0, ""},
      {{"-40"}, [](Settings& s) { s.width = 40; }, 0, 0, ""},
      {{"72j"}, [](Settings& s) { s.width = 72, s.just = 1; }, 0, 0, ""},
      {{"5w"}, [](Settings& s) { s.prefix = 5, s.width = 79; }, 0, 0, ""},
      {{"w"}, [](Settings& s) { s.width = 79; }, 0, 0, ""},
      {{"T"}, [](Settings& s) { s.Tab = 8; }, 0, 0, ""},
      {{"h"}, [](Settings& s) { s.hang = 1; }, 0, 0, ""},
      {{"r"}, [](Settings& s) { s.repeat = 3; }, 0, 0, ""},
      {{"p5", "p"}, nullptr, 0, 0, ""},
      {{"s3", "s"}, nullptr, 0, 0, ""},
      {{"h5p3r2s1T4w50"},
       [](Settings& s) {
         s.hang = 5, s.prefix = 3, s.repeat = 2, s.suffix = 1, s.Tab = 4, s.width = 50;
       },
       0,
       0,
       ""},
      {{"h0r0p0s0w0"}, [](Settings& s) { s.prefix = 0, s.suffix = 0, s.width = 0; }, 0, 0, ""},
      {{"w9999"}, [](Settings& s) { s.width = 9999; }, 0, 0, ""},
      {{"T0"}, [](Settings& s) { s.Tab = 0; }, 0, 0, ""},
      {{"bEt"}, [](Settings& s) { s.body = s.Err = true, s.touch = true; }, 0, 0, ""},
      {{"b1u1t1", "b0u0t0"}, [](Settings& s) { s.touch = 0; }, 0, 0, ""},
      {{"j", "j0"}, nullptr, 0, 0, ""},
      {{"j001"}, [](Settings& s) { s.just = 1; }, 0, 0, ""},
      {{"w72j1"}, [](Settings& s) { s.width = 72, s.just = 1; }, 0, 0, ""},
      {{"-fjw60"}, [](Settings& s) { s.fit = 1, s.just = 1, s.width = 60; }, 0, 0, ""},
      // Not the help word: the letters h, e, l and p1.
      {{"help1"}, [](Settings& s) { s.hang = 1, s.expel = 1, s.last = 1, s.prefix = 1; }, 0, 0, ""},
  };
  for (const WordCase& c : cases) check_words(c);
}

// Every number and switch letter, alone and with numbers, sets its own
// field and no other.
TEST(SettingsTest, EachLetterOfTheTableSetsItsField) {
  // For each number, switch and touch row: the bare letter gives alone, and 0, 1 and "01" are
  // taken by every kind, but 2 and 40 only by number rows.
  for (const OptionRow& row : option_table()) {
    if (row.kind == OptionKind::kWord || row.kind == OptionKind::kCharSet) continue;
    bool is_number = row.kind == OptionKind::kNumber;
    struct Case {
      std::string word;
      bool ok;
      long value;
    };
    const std::string letter(1, row.letter);
    const Case cases[] = {{letter, true, row.alone},    {letter + "0", true, 0},
                          {letter + "1", true, 1},      {letter + "01", true, 1},
                          {letter + "2", is_number, 2}, {letter + "40", is_number, 40}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.word);
      Settings actual;
      Settings expected;
      bool help = false;
      bool version = false;
      ErrorMessage message;
      EXPECT_EQ(parse_option(c.word.c_str(), actual, help, version, message), c.ok);
      // A rejected word sets help, so help must be the opposite of the result.
      EXPECT_EQ(help, !c.ok);
      if (!c.ok) continue;
      if (is_number) expected.*row.number = c.value;
      if (row.kind == OptionKind::kSwitch) expected.*row.flag = c.value != 0;
      if (row.kind == OptionKind::kTouch) expected.*row.touch = c.value != 0;
      EXPECT_EQ(describe(actual), describe(expected));
    }
  }
}

// Letters before the bad one keep their effect: "w80z" leaves width at 80, "wB=x" leaves the 79
// that the bare w gave, and "help " sets h, e, l and then p alone (prefix -1) before the space
// fails.
TEST(SettingsTest, BadWordsKeepWhatCameBeforeTheBadLetter) {
  const WordCase cases[] = {
      {{"j2"}, nullptr, 1, 0, "Bad argument: j2\n"},
      {{"w10000"}, nullptr, 1, 0, "Bad argument: w10000\n"},
      {{"10000"}, nullptr, 1, 0, "Bad argument: 10000\n"},
      {{"--help"}, nullptr, 1, 0, "Bad argument: --help\n"},
      {{"Version"}, nullptr, 1, 0, "Bad argument: Version\n"},
      {{"HELP"}, nullptr, 1, 0, "Bad argument: HELP\n"},
      {{"help "},
       [](Settings& s) { s.hang = 1, s.expel = 1, s.last = 1, s.prefix = -1; },
       1,
       0,
       "Bad argument: help \n"},
      {{"w80z"}, [](Settings& s) { s.width = 80; }, 1, 0, "Bad argument: w80z\n"},
      {{"E1z"}, [](Settings& s) { s.Err = 1; }, 1, 0, "Bad argument: E1z\n"},
      {{"-jz"}, [](Settings& s) { s.just = 1; }, 1, 0, "Bad argument: -jz\n"},
      {{"j-1"}, [](Settings& s) { s.just = 1; }, 1, 0, "Bad argument: j-1\n"},
      {{"wB=x"}, [](Settings& s) { s.width = 79; }, 1, 0, "Bad argument: wB=x\n"},
      {{"B"}, nullptr, 1, 0, "Bad argument: B\n"},
      {{"Bx"}, nullptr, 1, 0, "Bad argument: Bx\n"},
      {{"-P"}, nullptr, 1, 0, "Bad argument: -P\n"},
      {{"Q*a"}, nullptr, 1, 0, "Bad argument: Q*a\n"},
      {{"z"}, nullptr, 1, 0, "Bad argument: z\n"},
  };
  for (const WordCase& c : cases) check_words(c);
}

TEST(SettingsTest, BadArgumentMessageShowsAtMost147Characters) {
  std::string word(300, 'z');
  // The word cycles through 50 letters, so a cut at any other length would show in the message.
  for (int i = 0; i < 300; ++i) word[i] = static_cast<char>('A' + i % 50);
  Settings s;
  bool help = false;
  bool version = false;
  ErrorMessage message;
  parse_option(word.c_str(), s, help, version, message);
  EXPECT_EQ(std::string(message.text), "Bad argument: " + word.substr(0, 147) + "\n");
  EXPECT_TRUE(help);
}

// Settings whose three sets exist, as after start-up.
struct SettingsSetWordTest : ::testing::Test {
  Settings settings;
  bool help = false;
  bool version = false;
  ErrorMessage message;

  void SetUp() override {
    settings.body_chars = charset_parse("ab", message);
    settings.protective_chars = charset_parse("", message);
    settings.quote_chars = charset_parse("> ", message);
  }
  // Renders a set's members as a string, in byte order, as the expected values show.
  static std::string members(const CharSetPtr& set) { return testing::members(*set); }
};

TEST_F(SettingsSetWordTest, SetWordsReplaceAugmentOrDiminishInPlace) {
  const CharSet* const body = settings.body_chars.get();
  const CharSet* const protective = settings.protective_chars.get();
  const CharSet* const quote = settings.quote_chars.get();
  struct Case {
    const char* word;
    const char* body;
    const char* protective;
    const char* quote;
  };
  // Each word applies to the result of the ones before it.
  const Case cases[] = {
      {"B+cd", "abcd", "", " >"},           {"B-_x61c", "bd", "", " >"},
      {"-B=_0", "0123456789", "", " >"},    {"B-5", "012346789", "", " >"},
      {"P=#_b", "012346789", "#\\", " >"},  {"P+", "012346789", "#\\", " >"},
      {"Q-_s", "012346789", "#\\", ">"},    {"Q=", "012346789", "#\\", ""},
      {"Q+|_Q", "012346789", "#\\", "\"|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_TRUE(parse_option(c.word, settings, help, version, message));
    EXPECT_EQ(members(settings.body_chars), c.body);
    EXPECT_EQ(members(settings.protective_chars), c.protective);
    EXPECT_EQ(members(settings.quote_chars), c.quote);
  }
  // The set objects are the same after every word: they are edited in place, never replaced.
  EXPECT_EQ(settings.body_chars.get(), body);
  EXPECT_EQ(settings.protective_chars.get(), protective);
  EXPECT_EQ(settings.quote_chars.get(), quote);
  EXPECT_FALSE(help);
}

TEST_F(SettingsSetWordTest, BadSetStringQuotesTheTextAfterTheOperator) {
  for (const char* word : {"B=_z", "-P+a_", "Q-_x4"}) {
    SCOPED_TRACE(word);
    message = ErrorMessage{};
    EXPECT_FALSE(parse_option(word, settings, help, version, message));
    // The quoted text starts after the operator, one place further on when the word begins with
    // '-'.
    const char* text = word[0] == '-' ? word + 3 : word + 2;
    EXPECT_EQ(std::string(message.text), "Bad charset syntax: " + std::string(text) + "\n");
    // Unlike a bad letter, bad set syntax does not set help, and all three sets keep their
    // contents.
    EXPECT_FALSE(help);
    EXPECT_EQ(members(settings.body_chars), "ab");
    EXPECT_EQ(members(settings.protective_chars), "");
    EXPECT_EQ(members(settings.quote_chars), " >");
  }
}

TEST_F(SettingsSetWordTest, FailedAllocationInASetWordLeavesTheSet) {
  for (const char* word : {"B=xy", "B+_0z", "B-a"}) {
    // For n = 1, 2, … the nth allocation fails, until a run hits no failure because the word made
    // fewer than n allocations.
    for (long n = 1;; ++n) {
      SCOPED_TRACE(std::string(word) + " failing allocation " + std::to_string(n));
      // Each round begins from the same set, so the live count taken next is the same baseline
      // every time.
      ASSERT_TRUE(parse_option("B=ab", settings, help, version, message));
      long live = testing::live_allocations();
      message = ErrorMessage{};
      testing::fail_allocation_at(n);
      bool applied = parse_option(word, settings, help, version, message);
      bool failed = testing::allocation_failure_hit();
      // The hook is reset with 0 before the checks run.
      testing::fail_allocation_at(0);
      EXPECT_FALSE(help);
      EXPECT_EQ(applied, !failed);
      if (!failed) {
        // The word must allocate at least once, or the sweep tested nothing.
        EXPECT_GT(n, 1);
        break;
      }
      EXPECT_STREQ(message.text, "Out of memory.\n");
      // A failure leaves no new allocation alive and the set still "ab".
      EXPECT_EQ(testing::live_allocations(), live);
      EXPECT_EQ(members(settings.body_chars), "ab");
    }
  }
}

}  // namespace
}  // namespace kox
