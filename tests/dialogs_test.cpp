/*
 * Plays scripted keys into the dialogs and checks the stored texts and numbers as well as the
 * pixels of boxes, messages and panel. A script that runs out while a dialog still waits makes
 * until_input_ends return false, which is how a refusal is seen. The record b is shared by all
 * runs within one test, so the loops set again the fields that an earlier case may have changed.
 */
#include "dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gfx/graphics.h"
#include "input/mouse.h"
#include "support/program_fixture.h"

namespace kd {
namespace {

using Dialogs = test::ProgramTest;

// A pair is accepted only if the end is greater than the start. After a refusal the end's text and
// number are cleared and the query waits for a new end.
TEST_F(Dialogs, PairQueryRefusesAnEndNotAboveTheStart) {
  struct Case {
    const char* what;
    const char* script;
  } cases[] = {
      {"equal values", "type 2\nkey Return\ntype 2\nkey Return\n"},
      {"end below start", "type 3\nkey Return\ntype 2.5\nkey Return\n"},
      {"return on the empty end field repeats the start", "type 3\nkey Return\nkey Return\n"},
  };
  for (const Case& c : cases) {
    gfx::setvideomode(gfx::kVres16Color);
    use_script(c.script);
    EXPECT_FALSE(until_input_ends([&] { Abfrage1(b); })) << c.what;
    EXPECT_GT(count(220, 250, 430, 265, 2), 0) << c.what;  // "Endwert kleiner als Startwert"
    EXPECT_STREQ(b.Endwert, "") << c.what;
    EXPECT_EQ(b.ZEndwert, 0) << c.what;
    EXPECT_EQ(count(332, 221, 410, 234, 1), 0) << c.what;  // the end box is emptied
  }
}

TEST_F(Dialogs, PairQueryAcceptsAndFillsThePanel) {
  // The end 2.5 is refused against the start 3, and only the end is asked again: the next entry,
  // 3.5, completes the pair.
  use_script("type 3\nkey Return\ntype 2.5\nkey Return\ntype 3.5\nkey Return\n");
  ASSERT_TRUE(until_input_ends([&] { Abfrage1(b); }));
  EXPECT_STREQ(b.Startwert, "3");
  EXPECT_STREQ(b.Endwert, "3.5");
  EXPECT_EQ(b.ZStartwert, 3.0f);
  EXPECT_EQ(b.ZEndwert, 3.5f);
  EXPECT_GT(count(516, 51, 612, 63, 1), 0);
  EXPECT_GT(count(516, 91, 612, 103, 1), 0);
  EXPECT_EQ(count(220, 250, 430, 265, 2), 0);  // the 3 of 3.5 cleared the message
}

// No end can lie above a start of 4, the top of r's range, so asking for the end again could never
// succeed. The query goes back to the start instead.
TEST_F(Dialogs, StartAtTheTopStartsANewPassWithoutAMessage) {
  use_script("type 4\nkey Return\ntype 4\nkey Return\n");
  EXPECT_FALSE(until_input_ends([&] { Abfrage1(b); }));
  EXPECT_EQ(count(220, 250, 430, 265, 2), 0);
  // Both entry boxes are empty again; the panel still shows the start 4.
  EXPECT_EQ(count(331, 201, 419, 214, 1), 0);
  EXPECT_EQ(count(331, 221, 419, 234, 1), 0);
  EXPECT_GT(count(516, 51, 612, 63, 1), 0);
  // The same dead end once more, this time with input left: 2 and 3 are taken as a new start and
  // end.
  use_script("type 4\nkey Return\ntype 4\nkey Return\ntype 2\nkey Return\ntype 3\nkey Return\n");
  ASSERT_TRUE(until_input_ends([&] { Abfrage1(b); }));
  EXPECT_EQ(b.ZStartwert, 2.0f);
  EXPECT_EQ(b.ZEndwert, 3.0f);
}

TEST_F(Dialogs, YRangeReplacesTheDefaultRange) {
  // The lower bound is preset to show that the typed one replaces both its text and its number.
  std::strcpy(b.yunten, "0.001");
  b.Zyunten = 0.001f;
  // The second 0.5 is refused as the upper bound because it equals the lower one; 0.75 is then
  // accepted.
  use_script("type 0.5\nkey Return\ntype 0.5\nkey Return\ntype 0.75\nkey Return\n");
  ASSERT_TRUE(until_input_ends([&] { Bereich(b); }));
  EXPECT_STREQ(b.yunten, "0.5");
  EXPECT_STREQ(b.yoben, "0.75");
  EXPECT_EQ(b.Zyunten, 0.5f);
  EXPECT_EQ(b.Zyoben, 0.75f);
  EXPECT_GT(count(517, 231, 611, 242, 4), 0);
  EXPECT_GT(count(517, 211, 611, 222, 4), 0);
}

// The y dialog writes its messages 20 rows lower than the r dialog, so the line at row 250 has to
// stay free of green.
TEST_F(Dialogs, YRangeMessagesUseRow270) {
  use_script("type 1\nkey Return\ntype 0.5\nkey Return\n");
  EXPECT_FALSE(until_input_ends([&] { Bereich(b); }));
  EXPECT_GT(count(220, 270, 430, 285, 2), 0);
  EXPECT_EQ(count(220, 250, 430, 265, 2), 0);
}

// The text and value are expected in the record after a refusal too: 501 is stored although it is
// not accepted.
struct ResolutionCase {
  const char* what;
  const char* keys;
  bool accepted;
  const char* text;
  short value;
};

// Accepted are 100 to 500. The field holds three digits: typing 1234 gives 123 and then 124, and a
// backspace after 123 leaves 1, so that 50 makes it 150.
TEST_F(Dialogs, ResolutionField) {
  const ResolutionCase cases[] = {
      {"99", "type 99\nkey Return\n", false, "99", 99},
      {"099", "type 099\nkey Return\n", false, "099", 99},
      {"empty", "key Return\n", false, "", 0},
      {"100", "type 100\nkey Return\n", true, "100", 100},
      {"500", "type 500\nkey Return\n", true, "500", 500},
      {"501", "type 501\nkey Return\n", false, "501", 501},
      {"a fourth digit replaces the third", "type 1234\nkey Return\n", true, "124", 124},
      {"backspace after three leaves one", "type 123\nkey Backspace\ntype 50\nkey Return\n", true,
       "150", 150},
      {"points and letters store nothing", "type 1.5a0\nkey Return\n", true, "150", 150},
      {"after a refusal the next digit starts anew", "type 600\nkey Return\ntype 3\nkey Return\n",
       false, "3", 3},
  };
  for (const ResolutionCase& c : cases) {
    gfx::setvideomode(gfx::kVres16Color);
    b.ZGenauigkeit = 2;
    std::strcpy(b.Genauigkeit, "2");
    // After an accepted resolution this Return goes to the accuracy field. After a refusal it goes
    // to the resolution field again, which refuses the unchanged value once more.
    use_script(std::string(c.keys) + "key Return\n");  // Return keeps the level
    bool returned = until_input_ends([&] { Einstellung(b); });
    EXPECT_EQ(returned, c.accepted) << c.what;
    EXPECT_STREQ(b.Aufloesung, c.text) << c.what;
    EXPECT_EQ(b.ZAufloesung, c.value) << c.what;
    if (!c.accepted) {
      EXPECT_GT(count(220, 250, 430, 265, 2), 0) << c.what;
    }
  }
}

// The level expected after the keys, and the seed step that belongs to it.
struct LevelCase {
  const char* what;
  const char* keys;
  short level;
  float gen;
};

// The field holds one digit from 1 to 4. A later valid digit replaces the earlier one, and other
// keys leave the level as it was.
TEST_F(Dialogs, AccuracyField) {
  const LevelCase cases[] = {
      {"2 then 3 leaves 3", "type 23\nkey Return\n", 3, 0.001f},
      {"0, 5 and letters change nothing", "type 05x\nkey Return\n", 2, 0.0025f},
      {"return first keeps the level", "key Return\n", 2, 0.0025f},
      {"level 1", "type 1\nkey Return\n", 1, 0.05f},
      {"level 4", "type 4\nkey Return\n", 4, 0.0001f},
  };
  for (const LevelCase& c : cases) {
    gfx::setvideomode(gfx::kVres16Color);
    // Each case starts at level 2 with its step, since the case before may have chosen another.
    b.ZGenauigkeit = 2;
    std::strcpy(b.Genauigkeit, "2");
    b.gen = 0.0025f;
    // The resolution is asked first, so a valid one has to come before the keys for the level.
    use_script(std::string("type 300\nkey Return\n") + c.keys);
    ASSERT_TRUE(until_input_ends([&] { Einstellung(b); })) << c.what;
    EXPECT_EQ(b.ZGenauigkeit, c.level) << c.what;
    EXPECT_EQ(b.gen, c.gen) << c.what;
    EXPECT_EQ(b.ZAufloesung, 300) << c.what;
    EXPECT_GT(count(516, 171, 526, 183, 1), 0) << c.what;  // the panel shows the level
  }
}

// Unlike in the settings dialog, no level is there to be kept, so Return alone does not end the
// accuracy field.
TEST_F(Dialogs, StartUpQueryNeedsALevelBeforeReturn) {
  use_script("type 2.8\nkey Return\ntype 4\nkey Return\ntype 500\nkey Return\nkey Return\n");
  EXPECT_FALSE(until_input_ends([&] { Abfrage(b); }));  // still waiting for a level
  use_script(
      "type 2.8\nkey Return\ntype 4\nkey Return\ntype 500\nkey Return\nkey Return\ntype 2\n"
      "key Return\n");
  ASSERT_TRUE(until_input_ends([&] { Abfrage(b); }));
  EXPECT_EQ(b.ZGenauigkeit, 2);
  EXPECT_EQ(b.gen, 0.0025f);
  EXPECT_EQ(b.ZStartwert, 2.8f);
  EXPECT_EQ(b.ZEndwert, 4.0f);
  EXPECT_EQ(b.ZAufloesung, 500);
  // Columns 199 to 449 and rows 140 to 270, both ends included, make 251 by 131 pixels.
  EXPECT_EQ(count(199, 140, 449, 270, 0), 251 * 131);  // blanked to black
}

}  // namespace
}  // namespace kd
