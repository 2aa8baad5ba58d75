/*
 * Checks how SDL scancodes and modifier bits become keystrokes made of a character and a scan
 * code. Each row of the table goes through translate_key, and a negative character in a row
 * selects the branch for keys that must wait for SDL's text event. A separate test covers keys
 * that have no translation.
 */
#include "hosts/sdl/sdl_keys.h"

#include <gtest/gtest.h>

namespace kd::platform {
namespace {

struct SdlKeyCase {
  const char* what;
  SDL_Scancode sc;
  Uint16 mods;
  // A ch of 0 is a real expectation: the keystroke comes at once and only scan tells the key, as
  // for F1 with 0 and 0x3B.
  int ch, scan;  // ch -1: the character comes with the text event
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SdlKeyCase; a failing row then prints its text.
void PrintTo(const SdlKeyCase& c, std::ostream* os) {
  *os << c.what;
}

class SdlKeyTable : public ::testing::TestWithParam<SdlKeyCase> {};

TEST_P(SdlKeyTable, PhysicalKeysGiveBiosCodes) {
  const SdlKeyCase& c = GetParam();
  KeyTranslation t = translate_key(c.sc, c.mods);
  // Digit 7 has ch -1 and scan 0x08: now must be empty, while the scan code is already known.
  if (c.ch < 0) {
    EXPECT_FALSE(t.now.has_value());
    EXPECT_TRUE(t.wait_for_text);
    EXPECT_EQ(t.scan, c.scan);
    return;
  }
  // Stops the row here, because reading an empty optional below is undefined.
  ASSERT_TRUE(t.now.has_value());
  EXPECT_EQ(t.now->ch, c.ch);
  EXPECT_EQ(t.now->scan, c.scan);
}

constexpr Uint16 kNum = KMOD_NUM;

INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeyTable,
    ::testing::Values(SdlKeyCase{"Tab", SDL_SCANCODE_TAB, 0, 9, 0x0F},
                      SdlKeyCase{"Shift+Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, 0, 0x0F},
                      SdlKeyCase{"Return", SDL_SCANCODE_RETURN, 0, 13, 0x1C},
                      SdlKeyCase{"keypad Enter", SDL_SCANCODE_KP_ENTER, 0, 13, 0x1C},
                      SdlKeyCase{"Backspace", SDL_SCANCODE_BACKSPACE, 0, 8, 0x0E},
                      SdlKeyCase{"Escape", SDL_SCANCODE_ESCAPE, 0, 27, 0x01},
                      SdlKeyCase{"digit 7", SDL_SCANCODE_7, 0, -1, 0x08},
                      SdlKeyCase{"period", SDL_SCANCODE_PERIOD, 0, -1, 0x34},
                      SdlKeyCase{"letter a", SDL_SCANCODE_A, 0, -1, 0x1E},
                      SdlKeyCase{"Shift+a", SDL_SCANCODE_A, KMOD_RSHIFT, -1, 0x1E},
                      SdlKeyCase{"keypad 7", SDL_SCANCODE_KP_7, kNum, '7', 0x47},
                      SdlKeyCase{"keypad point", SDL_SCANCODE_KP_PERIOD, kNum, '.', 0x53},
                      SdlKeyCase{"keypad 7 without Num Lock", SDL_SCANCODE_KP_7, 0, 0, 0x47},
                      SdlKeyCase{"F1", SDL_SCANCODE_F1, 0, 0, 0x3B},
                      SdlKeyCase{"F10", SDL_SCANCODE_F10, 0, 0, 0x44},
                      SdlKeyCase{"F11", SDL_SCANCODE_F11, 0, 0, 0x85},
                      SdlKeyCase{"Shift+F2", SDL_SCANCODE_F2, KMOD_LSHIFT, 0, 0x55},
                      SdlKeyCase{"Ctrl+F3", SDL_SCANCODE_F3, KMOD_LCTRL, 0, 0x60},
                      SdlKeyCase{"Alt+F4", SDL_SCANCODE_F4, KMOD_LALT, 0, 0x6B},
                      SdlKeyCase{"Up", SDL_SCANCODE_UP, 0, 0, 0x48},
                      SdlKeyCase{"Ctrl+Left", SDL_SCANCODE_LEFT, KMOD_RCTRL, 0, 0x73},
                      SdlKeyCase{"Ctrl+O", SDL_SCANCODE_O, KMOD_LCTRL, 15, 0x18},
                      SdlKeyCase{"Ctrl+I", SDL_SCANCODE_I, KMOD_LCTRL, 9, 0x17},
                      SdlKeyCase{"Ctrl+M", SDL_SCANCODE_M, KMOD_LCTRL, 13, 0x32},
                      SdlKeyCase{"Ctrl+Z", SDL_SCANCODE_Z, KMOD_LCTRL, 26, 0x2C},
                      SdlKeyCase{"Alt+X", SDL_SCANCODE_X, KMOD_LALT, 0, 0x2D},
                      SdlKeyCase{"Alt+1", SDL_SCANCODE_1, KMOD_LALT, 0, 0x78}));

TEST(SdlKeys, KeysAPcLacksGiveNothing) {
  KeyTranslation t = translate_key(SDL_SCANCODE_LGUI, 0);
  EXPECT_FALSE(t.now.has_value());
  EXPECT_FALSE(t.wait_for_text);
  // Null is the answer for a key without a BIOS code, so test the pointer before use.
  EXPECT_EQ(bios_key_for(SDL_SCANCODE_APPLICATION), nullptr);
}

}  // namespace
}  // namespace kd::platform
