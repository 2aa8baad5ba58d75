#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "machine/text_log.h"
#include "screen/panel.h"
#include "support/golden.h"
#include "support/program_fixture.h"
#include "support/scripts.h"
#include "text/cp437.h"

namespace kd {
namespace {

using ScreenTexts = test::ProgramTest;
using platform::ScreenText;

std::vector<std::string> texts_in(const platform::TextLog& log) {
  std::vector<std::string> out;
  for (std::uint64_t n = log.first(); n < log.end(); ++n) {
    if (log.at(n)->kind == ScreenText::Kind::kText) out.push_back(log.at(n)->text);
  }
  return out;
}

bool has(const std::vector<std::string>& texts, const std::string& t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// The program's own words reach the log as it draws them: the prompts, the
// digits typed, the message of a refused value.
TEST_F(ScreenTexts, TheProgramsTextsReachTheLog) {
  m().texts.keep(true);
  EXPECT_EQ(run_program("key Return\ntype 2.8\nkey Return\ntype 5\nkey Return\n"), -1);
  const std::vector<std::string> drawn = texts_in(m().texts);
  for (const char* t : {"Startwert (1-4):", "Endwert (1-4):", "2.8", "5", "Falsche Eingabe"}) {
    EXPECT_TRUE(has(drawn, t)) << t;
  }
  EXPECT_TRUE(has(drawn, dos("Auflösung x (100-500):").c_str()));
}

// The menu starts on its first button, and Tab raises the next: the log
// names the box the highlight ends in, which holds its label.
TEST_F(ScreenTexts, TheHighlightIsLoggedWhereItGoes) {
  for (const auto& [keys, button] : {std::pair{"", 0}, {"key Tab\nkey Tab\n", 2}}) {
    m().texts.keep(true);
    EXPECT_EQ(run_program(test::start_up() + keys), -1);
    const ScreenText* last = nullptr;
    for (std::uint64_t n = m().texts.first(); n < m().texts.end(); ++n) {
      if (m().texts.at(n)->kind == ScreenText::Kind::kRaised) last = m().texts.at(n);
    }
    ASSERT_NE(last, nullptr) << keys;
    const Rect r = panel::button(button);
    EXPECT_EQ(last->x1, r.x1) << keys;
    EXPECT_EQ(last->y1, r.y1) << keys;
    EXPECT_EQ(last->x2, r.x2) << keys;
    EXPECT_EQ(last->y2, r.y2) << keys;
  }
}

// Keeping the log changes no pixel: a whole run with it on draws its
// golden screen.
TEST_F(ScreenTexts, TheLogChangesNothingOnTheScreen) {
  std::ifstream in(test::golden_case_dir("typical_after_diagram") + "/input.script");
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(script.empty());
  m().texts.keep(true);
  EXPECT_EQ(run_program(script), -1);
  EXPECT_TRUE(test::matches_golden(m().fb, "typical_after_diagram"));
  EXPECT_GT(m().texts.end(), 0u);
}

}  // namespace
}  // namespace kd
