// The manual pages render without warnings; kox's page and the README
// document every option.
#include <gtest/gtest.h>

#include "driver/options.h"
#include "testing/case_files.h"
#include "testing/programs.h"

namespace kox::testing {
namespace {

TEST(ManPage, RendersWithoutWarnings) {
  std::string groff = find_program("groff");
  if (groff.empty()) GTEST_SKIP() << "groff is not installed (Debian: groff-base)";
  for (const char* page : {KOX_MAN_PAGE, KOX_FILES_MAN_PAGE}) {
    RunResult got = run_program({groff, "-man", "-ww", "-z", page}, plain_environment(), "");
    EXPECT_EQ(got.err, "") << page;
    EXPECT_EQ(got.status, 0) << page;
  }
}

TEST(ManPage, HasAnEntryForEveryOption) {
  std::string page = read_file(KOX_MAN_PAGE);
  ASSERT_FALSE(page.empty());
  // An entry is ".TP" then the word or letter in bold, alone or with its
  // argument.
  for (const OptionRow& row : option_table()) {
    std::string name = row.kind == OptionKind::kWord ? row.name : std::string(1, row.letter);
    bool found = false;
    for (const std::string macro : {"\n.TP\n.B ", "\n.TP\n.BI "}) {
      for (std::size_t at = page.find(macro + name); at != std::string::npos && !found;
           at = page.find(macro + name, at + 1)) {
        char after = page[at + macro.size() + name.size()];
        found = std::string(" =\n").find(after) != std::string::npos;
      }
    }
    EXPECT_TRUE(found) << "no entry for " << name;
  }
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "ENVIRONMENT",
                              "EXIT STATUS", "EXAMPLES", "SEE ALSO"}) {
    EXPECT_NE(page.find(std::string("\n.SH ") + section + "\n"), std::string::npos) << section;
  }
  for (const char* variable : {"KOXBODY", "KOXPROTECT", "KOXQUOTE", "KOXINIT"}) {
    EXPECT_NE(page.find(std::string(".B ") + variable + "\n"), std::string::npos) << variable;
  }
}

// The README names each option as its usage shows it: `help`,
// `B<op><set>`, `h<n>` or `b`.
TEST(Readme, NamesEveryOption) {
  std::string readme = read_file(KOX_README);
  ASSERT_FALSE(readme.empty());
  for (const OptionRow& row : option_table()) {
    std::string letter(1, row.letter);
    std::string name = row.kind == OptionKind::kWord      ? row.name
                       : row.kind == OptionKind::kCharSet ? letter + "<op><set>"
                       : row.kind == OptionKind::kNumber  ? letter + "<n>"
                                                          : letter;
    EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << "no entry for " << name;
  }
}

}  // namespace
}  // namespace kox::testing
