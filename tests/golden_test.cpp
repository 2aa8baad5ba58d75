// Every folder of tests/golden/ with an input.script is one case: the
// script replayed headless, as kolvaro-replay does, must leave exactly the
// folder's screen.png.

#include "support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "hosts/script/script_host.h"

namespace kd {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> scripted_cases() {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(KD_GOLDEN_DIR)) {
    if (fs::exists(e.path() / "input.script")) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class GoldenScreen : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenScreen, ReplayLeavesTheReferenceScreen) {
  const std::string dir = test::golden_case_dir(GetParam());
  platform::ScriptHost host(read_file(dir + "/input.script"));
  platform::Machine machine;
  Beschreibung b{};
  const RunOutcome outcome = RunProgramOn(machine, host, b);
  // The script ends the program or leaves it waiting; a missing font is a fault.
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(test::matches_golden(machine.fb, GetParam()));
}

// A parameter name may hold only letters, digits and underscores.
std::string case_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenScreen, ::testing::ValuesIn(scripted_cases()), case_name);

}  // namespace
}  // namespace kd
