// Every prose line of the guide fits in 72 display columns, so that it
// reads well in a terminal or in an editor without wrapping; examples and
// other literal blocks may be wider, since they show exactly what kox
// reads and prints.
//
// The guide marks literal text by indentation alone: a block (the lines
// between two blank lines) whose first line is indented by four spaces or
// more. Inside a list item, though, the item's own prose continues at four
// spaces, so there a block is literal only when it is an example (its
// first line a "$ " command). A list item starts at a line "  - " and lasts
// until a block whose first line is indented by fewer than four spaces.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "testing/case_files.h"

namespace kox::testing {
namespace {

// Display columns by ICU: two for wide and full-width characters, none
// for combining marks and format characters, one for the rest.
int display_width(const std::string& line) {
  int width = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
  int32_t length = static_cast<int32_t>(line.size());
  for (int32_t at = 0; at < length;) {
    UChar32 c;
    U8_NEXT(bytes, at, length, c);
    int east_asian = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    int8_t category = u_charType(c);
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK ||
        category == U_FORMAT_CHAR) {
      continue;
    }
    width += east_asian == U_EA_WIDE || east_asian == U_EA_FULLWIDTH ? 2 : 1;
  }
  return width;
}

std::size_t indentation(const std::string& line) {
  std::size_t spaces = line.find_first_not_of(' ');
  return spaces == std::string::npos ? line.size() : spaces;
}

// The numbers, from 1, of the prose lines among `lines`.
std::vector<int> prose_lines(const std::vector<std::string>& lines) {
  std::vector<int> prose;
  bool in_list_item = false;
  bool literal = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    bool starts_block = i == 0 || lines[i - 1].empty();
    if (line.compare(0, 4, "  - ") == 0) {
      in_list_item = true;
      literal = false;
    } else if (starts_block) {
      std::size_t indent = indentation(line);
      if (indent < 4) in_list_item = false;
      literal = indent >= 4 && (!in_list_item || line.compare(indent, 2, "$ ") == 0);
    }
    if (!literal) prose.push_back(static_cast<int>(i) + 1);
  }
  return prose;
}

TEST(Guide, ProseLinesFitIn72Columns) {
  std::vector<std::string> lines = read_lines(KOX_GUIDE);
  ASSERT_FALSE(lines.empty());
  for (int number : prose_lines(lines)) {
    const std::string& line = lines[static_cast<std::size_t>(number) - 1];
    EXPECT_LE(display_width(line), 72) << "doc/kox.doc:" << number << ": " << line;
  }
}

TEST(Guide, ProseAndLiteralBlocksAreToldApartByIndentation) {
  std::vector<std::string> lines = {
      "Prose at the margin.",              // 1 prose
      "",                                  //
      "    literal block",                 // 3 literal
      "      still literal",               // 4 literal
      "",                                  //
      "  - A list item whose text",        // 6 prose
      "    goes on here.",                 // 7 prose
      "",                                  //
      "    $ kox w20 < a.txt",             // 9 literal (an example)
      "    | text",                        // 10 literal
      "",                                  //
      "    More of the item's prose.",     // 12 prose
      "",                                  //
      "  Two spaces in: a table, prose.",  // 14 prose, ends the item
      "",                                  //
      "    literal again",                 // 16 literal
  };
  EXPECT_EQ(prose_lines(lines), (std::vector<int>{1, 6, 7, 12, 14}));
  EXPECT_EQ(display_width("漢字 é"), 6);
  EXPECT_EQ(display_width("e\xCC\x81"), 1);  // e and a combining acute
}

}  // namespace
}  // namespace kox::testing
