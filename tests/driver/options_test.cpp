#include "driver/options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "driver/help_text.h"

namespace kox {
namespace {

// How the help text names a row: "help", "B<op><set>", "h<hang>".
std::string help_entry(const OptionRow& row) {
  if (row.kind == OptionKind::kWord) return row.name;
  if (row.kind == OptionKind::kCharSet) return std::string(1, row.letter) + "<op><set>";
  return std::string(1, row.letter) + "<" + row.name + ">";
}

// How often `entry` stands in the help text as an entry: at the start
// of a line or after the two spaces that open the right-hand column, and
// followed by a space ("print version number" holds no entry).
int entry_count(const std::string& help, const std::string& entry) {
  int count = 0;
  for (std::size_t at = help.find(entry + " "); at != std::string::npos;
       at = help.find(entry + " ", at + 1)) {
    count += at > 1 && (help[at - 1] == '\n' || help.compare(at - 2, 2, "  ") == 0);
  }
  return count;
}

TEST(OptionTable, LettersAndWordsAreUnique) {
  std::set<std::string> seen;
  for (const OptionRow& row : option_table()) {
    std::string key = row.kind == OptionKind::kWord ? row.name : std::string(1, row.letter);
    EXPECT_TRUE(seen.insert(key).second) << key;
    EXPECT_EQ(row.letter == 0, row.kind == OptionKind::kWord) << key;
    if (row.letter != 0) {
      EXPECT_EQ(find_option_letter(row.letter), &row) << key;
    }
  }
  EXPECT_EQ(find_option_letter('z'), nullptr);
  EXPECT_EQ(find_option_letter(0), nullptr);
}

// The help text is not built from the table (it stays as it is), so
// each row is looked for in it: every option but the extensions has its
// entry there, and no extension has.
TEST(OptionTable, HelpTextListsEveryRowButTheExtensions) {
  const std::string help = kHelpText;
  for (const OptionRow& row : option_table()) {
    std::string entry = help_entry(row);
    SCOPED_TRACE(entry);
    if (!row.extension) {
      EXPECT_EQ(entry_count(help, entry), 1);
    } else {
      EXPECT_EQ(help.find(std::string(1, row.letter) + "<"), std::string::npos);
      EXPECT_EQ(help.find(row.name), std::string::npos);
    }
  }
}

// The entries of the right-hand column start mid-line: looked for after
// two spaces. Together with the test above, every entry of the help text
// is a row of the table.
TEST(OptionTable, EveryHelpEntryIsARow) {
  const std::string help = kHelpText;
  int entries = 0;
  for (std::size_t at = help.find('<'); at != std::string::npos; at = help.find('<', at + 1)) {
    if (at < 1 || help[at - 1] == '>' || help[at - 1] == ' ') continue;  // "<op>", "<width>"
    std::size_t start = at - 1;
    if (start > 0 && help[start - 1] != '\n' && help[start - 1] != ' ') continue;  // "B<op>"'s op
    std::size_t close = help.find_first_of(" ", at);
    std::string entry = help.substr(start, close - start);
    bool found = false;
    for (const OptionRow& row : option_table()) found = found || help_entry(row) == entry;
    EXPECT_TRUE(found) << entry;
    ++entries;
  }
  // 3 set words, 6 numbers and 13 switches: counted in the text.
  EXPECT_EQ(entries, 3 + 6 + 13);
}

TEST(OptionTable, SettingsStartAtTheUnsetValues) {
  const Settings settings;
  for (const OptionRow& row : option_table()) {
    SCOPED_TRACE(row.name);
    switch (row.kind) {
      case OptionKind::kNumber:
        EXPECT_EQ(settings.*row.number, row.unset);
        break;
      case OptionKind::kSwitch:
        EXPECT_EQ(settings.*row.flag, row.unset != 0);
        break;
      case OptionKind::kTouch:
        EXPECT_FALSE((settings.*row.touch).has_value());
        break;
      case OptionKind::kCharSet:
        EXPECT_EQ(settings.*row.set, nullptr);
        break;
      case OptionKind::kWord:
        break;
    }
  }
}

}  // namespace
}  // namespace kox
