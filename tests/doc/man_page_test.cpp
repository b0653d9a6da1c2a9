// The manual pages render without warnings; kox's documents every option.
#include <gtest/gtest.h>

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

TEST(ManPage, HasAnEntryForEveryOptionLetter) {
  std::string page = read_file(KOX_MAN_PAGE);
  ASSERT_FALSE(page.empty());
  // An entry is ".TP" then the letter in bold, alone or with its argument.
  for (char letter : std::string("bcdEefgijlqRtuhprsTwBPQ")) {
    bool found = false;
    for (const char* macro : {"\n.TP\n.B ", "\n.TP\n.BI "}) {
      for (std::size_t at = page.find(macro); at != std::string::npos && !found;
           at = page.find(macro, at + 1)) {
        std::size_t name = at + std::string(macro).size();
        found =
            page[name] == letter && std::string(" =\n").find(page[name + 1]) != std::string::npos;
      }
    }
    EXPECT_TRUE(found) << "no entry for " << letter;
  }
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "ENVIRONMENT",
                              "EXIT STATUS", "EXAMPLES", "SEE ALSO"}) {
    EXPECT_NE(page.find(std::string("\n.SH ") + section + "\n"), std::string::npos) << section;
  }
  for (const char* variable : {"KOXBODY", "KOXPROTECT", "KOXQUOTE", "KOXINIT"}) {
    EXPECT_NE(page.find(std::string(".B ") + variable + "\n"), std::string::npos) << variable;
  }
}

}  // namespace
}  // namespace kox::testing
