/*
 * Tests the two number fields key by key: a table gives the old text, a key script and the
 * expected text, value and outcome. One test body serves both fields, which differ in row, column,
 * message row and accepted range. A field returns only with an accepted value; after a refusal it
 * shows a green message and waits on, so the script runs out. Two further tests look at the
 * message itself, how it is cleared and where it is centred.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/eingabe.h"
#include "support/program_fixture.h"

namespace kd {
namespace {

struct EntryCase {
  const char* what;
  bool y_field;        // Eingabe2, else Eingabe
  const char* preset;  // Wert before the call
  const char* script;  // keys
  bool accepted;       // returned, else waits again after a refusal
  const char* wert;    // Wert at the end
  float zwert;         // ZWert when accepted
};

// GoogleTest finds this overload by its name and prints a case's description instead of its raw
// bytes.
void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << c.what;
}

class EntryField : public test::ProgramTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryField, KeysGiveTheExpectedTextAndValue) {
  const EntryCase& c = GetParam();
  // The old text is set before the call, because a Return as the first key may convert it.
  std::strcpy(b.Wert, c.preset);
  use_script(c.script);
  const short row = c.y_field ? 240 : 180;
  // False means that the keys ran out while the field was still waiting.
  bool returned = until_input_ends([&] { c.y_field ? Eingabe2(b, row) : Eingabe(b, row); });
  EXPECT_EQ(returned, c.accepted) << c.what;
  EXPECT_STREQ(b.Wert, c.wert) << c.what;
  const int message_row = c.y_field ? 270 : 250;
  // Colour 2 is used for messages, so green pixels in this strip mean that one is showing.
  const int green = count(220, message_row, 430, message_row + 15, 2);
  if (c.accepted) {
    EXPECT_EQ(b.ZWert, c.zwert) << c.what;
    EXPECT_EQ(green, 0) << c.what;
    // A typed text stays drawn in blue at the field's column.
    if (std::strstr(c.script, "type") != nullptr) {
      // Only a typed text is looked for, since a case that just presses Return draws no new one.
      EXPECT_GT(count(c.y_field ? 222 : 332, row, 430, row + 14, 1), 0) << c.what;
    }
  } else {
    EXPECT_GT(green, 0) << c.what << ": no message";
  }
}

// The text holds nine characters. 0.12345678 has ten, so its 8 overwrites the 7 and leaves
// 0.1234568, while a backspace at nine characters takes two away: 0.1234567 becomes 0.12345. The
// range is checked on the float: 4.0000001 rounds to exactly 4 and passes, but 4.000001 is nearer
// to a float above 4 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryField,
    ::testing::Values(
        EntryCase{"plain value", false, "", "type 2.8\nkey Return\n", true, "2.8", 2.8f},
        EntryCase{"tenth character replaces the ninth", true, "", "type 0.12345678\nkey Return\n",
                  true, "0.1234568", 0.1234568f},
        EntryCase{"many more characters still replace the ninth", true, "",
                  "type 0.123456789999\nkey Return\n", true, "0.1234569", 0.1234569f},
        EntryCase{"backspace after nine removes two", true, "",
                  "type 0.1234567\nkey Backspace\nkey Return\n", true, "0.12345", 0.12345f},
        EntryCase{"backspace after fewer removes one", false, "",
                  "type 2.55\nkey Backspace\nkey Return\n", true, "2.5", 2.5f},
        EntryCase{"backspace in an empty field", false, "", "key Backspace\ntype 3\nkey Return\n",
                  true, "3", 3.0f},
        EntryCase{"other keys store nothing", false, "",
                  "type 2\nkey a\nkey Escape\nkey F1\nkey Tab\nkey Left\ntype -,.5\nkey Return\n",
                  true, "2.5", 2.5f},
        EntryCase{"first key replaces the old text", false, "3.75", "type 2\nkey Return\n", true,
                  "2", 2.0f},
        EntryCase{"return first converts the old text", false, "3.75", "key Return\n", true, "3.75",
                  3.75f},
        EntryCase{"return first on an empty field", false, "", "key Return\n", false, "", 0},
        EntryCase{"return first in the y field converts its 0", true, "2", "key Return\n", false,
                  "", 0},
        EntryCase{"two points", false, "", "type 1.2.3\nkey Return\n", false, "", 0},
        EntryCase{"a lone point", false, "", "type .\nkey Return\n", false, "", 0},
        EntryCase{".5 is below r's range", false, "", "type .5\nkey Return\n", false, "", 0},
        EntryCase{".5 is a y bound", true, "", "type .5\nkey Return\n", true, ".5", 0.5f},
        EntryCase{"4.0000001 rounds to 4", false, "", "type 4.0000001\nkey Return\n", true,
                  "4.0000001", 4.0f},
        EntryCase{"4.000001 is above 4", false, "", "type 4.000001\nkey Return\n", false, "", 0},
        EntryCase{"1 and 4 are the ends", false, "", "type 1\nkey Return\n", true, "1", 1.0f},
        EntryCase{"0.000001 lies below as a float", true, "", "type 0.000001\nkey Return\n", false,
                  "", 0},
        EntryCase{"0.0000011 is accepted", true, "", "type 0.0000011\nkey Return\n", true,
                  "0.0000011", 0.0000011f},
        EntryCase{"a refusal, then a value", false, "", "type 5\nkey Return\ntype 3\nkey Return\n",
                  true, "3", 3.0f}));

using EntryMessage = test::ProgramTest;

TEST_F(EntryMessage, TheNextSingleCharacterClearsTheMessage) {
  // 9 lies above r's range and brings up the message. The 2 has no Return after it, so the field
  // is still waiting when the keys end.
  use_script("type 9\nkey Return\ntype 2\n");
  EXPECT_FALSE(until_input_ends([&] { Eingabe(b, 180); }));
  EXPECT_EQ(count(220, 250, 430, 265, 2), 0);
  // 211 columns by 16 rows: the whole strip has to be grey, with no remains of the text.
  EXPECT_EQ(count(220, 250, 430, 265, 7), 211 * 16);  // the line is light grey again
  EXPECT_STREQ(b.Wert, "2");
}

TEST_F(EntryMessage, IsCentredOnColumn324) {
  // Return on an empty field is the shortest way to a refusal and its message.
  use_script("key Return\n");
  EXPECT_FALSE(until_input_ends([&] { Eingabe(b, 180); }));
  // Finds the outermost columns that hold green. They may lie a little inside the measured text
  // width, as letters can have blank columns at their sides, so the checks are limits and not
  // exact positions.
  int left = -1, right = -1;
  for (int x = 0; x < 640; ++x) {
    if (count(x, 250, x, 265, 2) > 0) {
      if (left < 0) left = x;
      right = x;
    }
  }
  EXPECT_GE(left, 277);  // 324 - 95 / 2 for the text's 95 pixels
  EXPECT_LE(right, 277 + 95);
}

}  // namespace
}  // namespace kd
