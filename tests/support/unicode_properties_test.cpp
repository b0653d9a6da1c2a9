/*
 * Checks display_width, is_zero_width and char_class against hand-picked code points, and against
 * the same rules applied to ICU data for every value below kCodePointLimit. Width is 0 for
 * nonspacing and enclosing marks and for format characters except the soft hyphen. Width is 2 for
 * East Asian Wide or Fullwidth and 1 otherwise. Upper and title case count as upper; lower,
 * modifier and other letters count as lower; decimal digits count as digit. Another test requires
 * ICU's Unicode version to equal kUnicodeVersion.
 */
#include "support/unicode_properties.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kox {
namespace {

// Width 0 in a case also means is_zero_width must hold.
struct PropertyCase {
  const char* name;
  char32_t code_point;
  int width;
  CharClass char_class;
};

TEST(UnicodePropertiesTest, HandPickedCharacters) {
  const std::vector<PropertyCase> cases = {
      {"A", 'A', 1, CharClass::upper},
      {"a", 'a', 1, CharClass::lower},
      {"0", '0', 1, CharClass::digit},
      {"space", ' ', 1, CharClass::none},
      {"no-break space", 0xA0, 1, CharClass::none},
      {"soft hyphen (Cf, yet shown)", 0xAD, 1, CharClass::none},
      {"e acute", 0xE9, 1, CharClass::lower},
      {"sharp s", 0xDF, 1, CharClass::lower},
      {"E acute", 0xC9, 1, CharClass::upper},
      {"title-case Dz (Lt)", 0x1C5, 1, CharClass::upper},
      {"modifier letter h (Lm)", 0x2B0, 1, CharClass::lower},
      {"combining acute (Mn)", 0x301, 0, CharClass::none},
      {"enclosing circle (Me)", 0x20DD, 0, CharClass::none},
      {"zero-width space (Cf)", 0x200B, 0, CharClass::none},
      {"zero-width joiner (Cf)", 0x200D, 0, CharClass::none},
      {"arabic-indic digit three", 0x663, 1, CharClass::digit},
      {"roman numeral one (Nl)", 0x2160, 1, CharClass::none},
      {"em dash", 0x2014, 1, CharClass::none},
      {"left double quote", 0x201C, 1, CharClass::none},
      {"box-drawing vertical", 0x2502, 1, CharClass::none},
      {"box-drawing horizontal", 0x2500, 1, CharClass::none},
      {"han (Lo, wide)", 0x6F22, 2, CharClass::lower},
      {"hangul syllable", 0xAC00, 2, CharClass::lower},
      {"fullwidth A", 0xFF21, 2, CharClass::upper},
      {"fullwidth 0", 0xFF10, 2, CharClass::digit},
      {"halfwidth katakana a", 0xFF71, 1, CharClass::lower},
      {"ideographic space", 0x3000, 2, CharClass::none},
      {"variation selector 16 (Mn)", 0xFE0F, 0, CharClass::none},
      {"thumbs up", 0x1F44D, 2, CharClass::none},
      {"language tag (Cf)", 0xE0001, 0, CharClass::none},
      {"unassigned", 0x378, 1, CharClass::none},
      // Unassigned code points reserved for ideographs are wide already.
      {"unassigned in CJK compatibility", 0xFA6E, 2, CharClass::none},
      {"unassigned in plane 2", 0x2FFFD, 2, CharClass::none},
      {"noncharacter ending plane 2", 0x2FFFE, 1, CharClass::none},
      {"private use (ambiguous)", 0xE000, 1, CharClass::none},
      {"last code point", 0x10FFFF, 1, CharClass::none},
      {"beyond Unicode", 0x110000, 1, CharClass::none},
      {"largest value", 0xFFFFFFFF, 1, CharClass::none},
  };
  for (const PropertyCase& c : cases) {
    EXPECT_EQ(display_width(c.code_point), c.width) << c.name;
    EXPECT_EQ(is_zero_width(c.code_point), c.width == 0) << c.name;
    EXPECT_EQ(char_class(c.code_point), c.char_class) << c.name;
  }
}

// Stepping over text takes an ASCII byte alone on this premise.
TEST(UnicodePropertiesTest, NoAsciiCharacterIsZeroWidth) {
  for (char32_t c = 0; c < 0x80; ++c) EXPECT_EQ(display_width(c), 1) << static_cast<unsigned>(c);
}

// The rules of the tables, applied to ICU's own data.
int icu_width(UChar32 c) {
  const auto category = static_cast<UCharCategory>(u_charType(c));
  if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK ||
      (category == U_FORMAT_CHAR && c != 0xAD)) {
    return 0;
  }
  const int east_asian = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
  // Every other East Asian width, ambiguous or neutral among them, counts as one column.
  return east_asian == U_EA_WIDE || east_asian == U_EA_FULLWIDTH ? 2 : 1;
}

// Maps ICU's general category onto the four classes the tables use.
CharClass icu_class(UChar32 c) {
  switch (static_cast<UCharCategory>(u_charType(c))) {
    case U_UPPERCASE_LETTER:
    case U_TITLECASE_LETTER:
      return CharClass::upper;
    case U_LOWERCASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
      return CharClass::lower;
    case U_DECIMAL_DIGIT_NUMBER:
      return CharClass::digit;
    default:
      return CharClass::none;
  }
}

// Code points where the tables knowingly differ from ICU, with the reason.
// None at present: the tables and ICU 72 both follow Unicode 15.0,
// including the wide default of unassigned code points in the blocks and
// planes kept for ideographs.
struct KnownDifference {
  char32_t code_point;
  const char* why;
};
// Each entry would name a code point expected to differ; listing one that agrees is reported too.
const std::vector<KnownDifference> kKnownDifferences = {};

bool is_known_difference(char32_t c) {
  for (const KnownDifference& known : kKnownDifferences) {
    if (known.code_point == c) return true;
  }
  return false;
}

// Prints at least four upper-case hex digits, so 0x301 gives "U+0301".
std::string hex(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

TEST(UnicodePropertiesTest, IcuFollowsTheSameUnicodeVersion) {
  UVersionInfo version;
  u_getUnicodeVersion(version);
  const std::string icu = std::to_string(version[0]) + "." + std::to_string(version[1]) + "." +
                          std::to_string(version[2]);
  EXPECT_EQ(icu, kUnicodeVersion)
      << "ICU's Unicode differs from the tables'; regenerate them from matching data with "
         "tools/make_unicode_tables.py";
}

TEST(UnicodePropertiesTest, EveryCodePointAgreesWithIcu) {
  std::vector<std::string> differences;
  for (char32_t c = 0; c < kCodePointLimit; ++c) {
    const UChar32 icu_c = static_cast<UChar32>(c);
    const bool differs = display_width(c) != icu_width(icu_c) || char_class(c) != icu_class(icu_c);
    // Nothing to report when the code point differs exactly when it is listed.
    if (differs == is_known_difference(c)) continue;
    if (differs) {
      differences.push_back(hex(c) + ": width " + std::to_string(display_width(c)) + ", class " +
                            std::to_string(static_cast<int>(char_class(c))) + "; ICU width " +
                            std::to_string(icu_width(icu_c)) + ", class " +
                            std::to_string(static_cast<int>(icu_class(icu_c))));
    } else {
      differences.push_back(hex(c) + " is listed as a known difference but agrees with ICU");
    }
  }
  std::string listing;
  // Only the first 30 differences are printed, but the full count is still reported.
  for (std::size_t i = 0; i < differences.size() && i < 30; ++i) listing += differences[i] + "\n";
  EXPECT_TRUE(differences.empty()) << differences.size() << " differences:\n" << listing;
}

}  // namespace
}  // namespace kox
