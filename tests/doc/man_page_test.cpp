// The manual page renders without warnings and documents every option.
#include <gtest/gtest.h>

#include "testing/case_files.h"
#include "testing/programs.h"

namespace kox::testing {
namespace {

TEST(ManPage, RendersWithoutWarnings) {
  std::string groff = find_program("groff");
  if (groff.empty()) GTEST_SKIP() << "groff is not installed (Debian: groff-base)";
  RunResult got = run_program({groff, "-man", "-ww", "-z", KOX_MAN_PAGE}, plain_environment(), "");
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
}

TEST(ManPage, HasAnEntryForEveryOptionLetter) {
  std::string page = read_file(KOX_MAN_PAGE);
  ASSERT_FALSE(page.empty());
  for (char letter : std::string("bcdEefgijlqRthprsTwBPQ")) {
    std::string plain = std::string("\n.TP\n.B ") + letter + "\n";
    std::string with_argument = std::string("\n.TP\n.BI ") + letter + " ";
    EXPECT_TRUE(page.find(plain) != std::string::npos ||
                page.find(with_argument) != std::string::npos)
        << "no entry for " << letter;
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
