// Installs kox into a temporary staging folder, as a package build does
// and with the README's command, and uses what was installed: the
// programs and their manual pages.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/case_files.h"
#include "testing/programs.h"

namespace kox::testing {
namespace {

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(staging_.path().empty());
    EnvMap env = plain_environment();
    env["DESTDIR"] = staging_.path();
    RunResult got = run_program(
        {KOX_CMAKE, "--install", KOX_BUILD_DIR, "--prefix", "/usr", "--strip"}, env, "");
    ASSERT_EQ(got.status, 0) << got.out << got.err;
  }

  std::string installed(const std::string& path) const { return staging_.path() + "/usr/" + path; }

  TemporaryFolder staging_;
};

TEST_F(Install, PutsProgramsManualsGuideAndVimPluginUnderThePrefix) {
  EXPECT_TRUE(std::filesystem::is_regular_file(installed("bin/kox")));
  EXPECT_TRUE(std::filesystem::is_regular_file(installed("bin/kox-files")));
  EXPECT_EQ(read_file(installed("share/man/man1/kox.1")), read_file(KOX_MAN_PAGE));
  EXPECT_EQ(read_file(installed("share/man/man1/kox-files.1")), read_file(KOX_FILES_MAN_PAGE));
  EXPECT_EQ(read_file(installed("share/doc/kox/kox.doc")), read_file(KOX_GUIDE));
  EXPECT_EQ(read_file(installed("share/vim/vimfiles/plugin/kox.vim")),
            read_file(std::string(KOX_SOURCE_DIR) + "/editors/vim/plugin/kox.vim"));
}

// --strip leaves out the symbol table and the debugging information, whose
// section names the unstripped build holds.
TEST_F(Install, InstalledProgramsAreStripped) {
  for (const char* program : {"kox", "kox-files"}) {
    std::string built = read_file(std::string(KOX_BUILD_DIR) + "/" + program);
    std::string copy = read_file(installed(std::string("bin/") + program));
    ASSERT_FALSE(copy.empty()) << program;
    EXPECT_EQ(copy.find(".symtab"), std::string::npos) << program;
    EXPECT_EQ(copy.find(".debug_info"), std::string::npos) << program;
    // Stripping drops the debugging information of a -g build, which is
    // most of it in a plain build but less beside a sanitizer's code.
    if (built.find(".debug_info") != std::string::npos) {
      EXPECT_LT(copy.size(), built.size()) << program;
    }
  }
}

// The installed kox-files runs the kox installed beside it, with no kox
// along PATH.
TEST_F(Install, InstalledFilesWrapperRunsTheKoxBesideIt) {
  std::string file = staging_.path() + "/note.txt";
  std::FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("one\ntwo\n", out);
  std::fclose(out);
  RunResult got = run_program({installed("bin/kox-files"), "--write", "w20", "--", file},
                              {{"PATH", "/nonexistent"}}, "");
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(read_file(file), "one two\n");
}

TEST_F(Install, InstalledProgramReflowsTheSample) {
  std::string sample = read_file(std::string(KOX_SOURCE_DIR) + "/samples/mail.txt");
  ASSERT_FALSE(sample.empty());
  RunResult got = run_program({installed("bin/kox"), "w40", "q", "i"}, {}, sample);
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out,
            "On Tuesday, Ann Lee wrote:\n"
            "> > Could we move the release to next\n"
            "> > week? The test suite is still red on\n"
            "> > two machines, and I would rather not\n"
            "> > ship it like that.\n"
            "> Agreed. Friday is too soon; let us aim\n"
            "> for Wednesday instead.\n"
            "\n"
            "Fine by me. I will tell the others and\n"
            "update the calendar tonight.\n");
  EXPECT_EQ(run_program({installed("bin/kox"), "version"}, {}, "").out, "kox 1.50\n");
}

TEST_F(Install, InstalledManualPageRenders) {
  std::string man = find_program("man");
  if (man.empty()) GTEST_SKIP() << "man is not installed (Debian: man-db)";
  EnvMap env = plain_environment();
  env["MANPAGER"] = "cat";
  env["MANWIDTH"] = "80";
  env["LC_ALL"] = "C.UTF-8";
  RunResult got = run_program({man, "-l", installed("share/man/man1/kox.1")}, env, "");
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.err, "");
  EXPECT_NE(got.out.find("kox - re-flow paragraphs"), std::string::npos) << got.out;
  EXPECT_NE(got.out.find("KOXINIT"), std::string::npos);
}

}  // namespace
}  // namespace kox::testing
