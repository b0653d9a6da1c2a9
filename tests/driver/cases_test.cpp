// Runs every end-to-end case under tests/cases: each folder holds the
// option words (`args`, one per line), the environment (`env`, NAME=VALUE
// lines), the input bytes (`input`), the expected standard output
// (`output`), the expected report (`report`, after the output on standard
// output, or alone on standard error when `report-to-stderr` exists) and
// the exit status (`status`, 0 when absent). Missing files mean empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "testing/case_files.h"

namespace kox::testing {
namespace {

struct Case {
  std::string name;
  std::vector<std::string> args;
  EnvMap env;
  std::string input;
  std::string expected_out;
  std::string expected_err;
  int expected_status = 0;
};

// Names a case in test output instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

Case load_case(const std::filesystem::path& folder) {
  Case c;
  c.name = folder.filename().string();
  std::string dir = folder.string() + "/";
  c.args = read_lines(dir + "args");
  for (const auto& line : read_lines(dir + "env")) {
    std::size_t equals = line.find('=');
    c.env[line.substr(0, equals)] = equals == std::string::npos ? "" : line.substr(equals + 1);
  }
  c.input = read_file(dir + "input");
  std::string report = read_file(dir + "report");
  c.expected_out = read_file(dir + "output");
  if (file_exists(dir + "report-to-stderr")) {
    c.expected_err = report;
  } else {
    c.expected_out += report;
  }
  c.expected_status = std::stoi(read_file(dir + "status", "0"));
  return c;
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const auto& entry : std::filesystem::directory_iterator(KOX_CASES_DIR)) {
    if (entry.is_directory()) cases.push_back(load_case(entry.path()));
  }
  std::sort(cases.begin(), cases.end(),
            [](const Case& a, const Case& b) { return a.name < b.name; });
  return cases;
}

class EndToEnd : public ::testing::TestWithParam<Case> {};

void expect_result(const Case& c, const RunResult& got) {
  EXPECT_EQ(got.out, c.expected_out);
  EXPECT_EQ(got.err, c.expected_err);
  EXPECT_EQ(got.status, c.expected_status);
}

TEST_P(EndToEnd, InProcess) {
  const Case& c = GetParam();
  expect_result(c, run_in_process(c.args, c.env, c.input));
}

TEST_P(EndToEnd, Executable) {
  const Case& c = GetParam();
  expect_result(c, run_executable(c.args, c.env, c.input));
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace kox::testing
