#include "hosts/web/web_said.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/text_log.h"
#include "text/cp437.h"

namespace kd::platform {
namespace {

using Kind = ScreenReading::Said::Kind;

std::vector<std::string> texts(const std::vector<ScreenReading::Said>& said) {
  std::vector<std::string> out;
  for (const auto& s : said) out.push_back((s.kind == Kind::kHighlight ? "*" : "") + s.text);
  return out;
}

using Lines = std::vector<std::string>;

class ScreenReadingTest : public ::testing::Test {
 protected:
  ScreenReadingTest() {
    log.keep(true);
    reading.reset(log);
  }
  Lines take() { return texts(reading.take(log)); }
  TextLog log;
  ScreenReading reading;
};

TEST_F(ScreenReadingTest, APromptThenTheDigitsTypedBesideIt) {
  log.text(220, 160, 0, "Startwert (1-4):");
  log.text(220, 180, 0, "Endwert (1-4):");
  EXPECT_EQ(take(), (Lines{"Startwert (1-4):", "Endwert (1-4):"}));
  // Each key redraws the field: the place's last text, once, with its prompt.
  log.text(332, 160, 1, "2");
  log.fill(332, 161, 340, 174);
  log.text(332, 160, 1, "2.");
  EXPECT_EQ(take(), (Lines{"Startwert (1-4): 2."}));
  EXPECT_EQ(take(), Lines{});
  // Wiped by the dialog's end before it was read: not said.
  log.text(350, 300, 2, "Falsche Eingabe");
  log.fill(199, 140, 449, 400);
  EXPECT_EQ(take(), Lines{});
  // The prompts went with it.
  log.text(332, 160, 1, "3");
  EXPECT_EQ(take(), (Lines{"3"}));
}

TEST_F(ScreenReadingTest, PanelValuesUnderTheirCaptionsAndTheReadoutBesideIts) {
  log.text(515, 30, 0, "Startwert:");
  log.text(515, 190, 0, dos("y - Bereich:").c_str());
  log.text(517, 210, 4, "1");
  log.text(10, 8, 9, "x:");
  log.text(110, 8, 9, "y:");
  take();
  log.fill(516, 51, 612, 63);
  log.text(517, 50, 1, "2.8");
  log.text(517, 230, 4, "0.001");  // two boxes under the same caption
  log.text(23, 8, 14, "3.496000");
  log.text(123, 8, 14, "0.512000");
  EXPECT_EQ(take(), (Lines{"Startwert: 2.8", "y - Bereich: 0.001", "x: 3.496000", "y: 0.512000"}));
}

TEST_F(ScreenReadingTest, TheHighlightNamesTheButtonItEndsOn) {
  const char* labels[] = {"Start-Endwert:", "y-Bereich:", "Berechnen:"};
  for (int k = 0; k < 3; ++k) log.text(530, 275 + 25 * k, 0, labels[k]);
  take();
  log.raised(515, 299, 619, 316);
  EXPECT_EQ(take(), (Lines{"*y-Bereich:"}));
  log.raised(515, 299, 619, 316);
  log.raised(515, 324, 619, 341);
  EXPECT_EQ(take(), (Lines{"*Berechnen:"}));
  // A raised box with no words in it says nothing.
  log.raised(0, 0, 20, 20);
  EXPECT_EQ(take(), Lines{});
}

TEST_F(ScreenReadingTest, CodePage437TextsAreSaidAsUnicode) {
  log.text(220, 200, 0, dos("Auflösung x (100-500):").c_str());
  EXPECT_EQ(take(), (Lines{"Auflösung x (100-500):"}));
}

TEST(TextLog, OffUntilAskedAndBoundedWhateverIsDrawn) {
  TextLog log;
  log.text(0, 0, 1, "ignored");
  log.fill(0, 0, 1, 1);
  EXPECT_EQ(log.end(), 0u);
  log.keep(true);
  const std::string long_text(1000, 'a');
  for (int i = 0; i < 10000; ++i) log.text(i % 640, i % 480, 1, long_text.c_str());
  EXPECT_EQ(log.end(), 10000u);
  EXPECT_EQ(log.first(), 10000u - TextLog::kCapacity);
  EXPECT_EQ(log.at(log.first() - 1), nullptr);
  EXPECT_EQ(log.at(log.end()), nullptr);
  ASSERT_NE(log.at(log.end() - 1), nullptr);
  EXPECT_EQ(log.at(log.end() - 1)->text.size(), TextLog::kMaxBytes);
  // A reader that fell behind reads what is still kept, once, as far as
  // the texts it keeps in mind go.
  ScreenReading reading;
  reading.reset(TextLog{});
  EXPECT_EQ(reading.take(log).size(), ScreenReading::kShownTexts);
  EXPECT_TRUE(reading.take(log).empty());
}

}  // namespace
}  // namespace kd::platform
