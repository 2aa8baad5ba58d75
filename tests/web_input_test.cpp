/*
 * Checks how browser input reaches the emulated machine and how its screen goes back. The key
 * table passes a key's code, typed character and modifiers to translate_browser_key and checks who
 * owns the key and, for the program's keys, the keystroke. The queue tests put keys and pointer
 * reports into a WebEventQueue and take them out one step per deliver_one call, where the reason
 * given decides what may pass and a blocked event holds back those behind it. The last test
 * follows FrameDiff, which remembers the previous frame between updates.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "hosts/web/web_events.h"
#include "hosts/web/web_frame.h"
#include "hosts/web/web_keys.h"
#include "machine/machine.h"

namespace kd::platform {
namespace {

// Separate bits, so that a row can combine modifiers; the test unpacks them into the flags of
// BrowserKey.
constexpr int kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8;

struct WebKeyCase {
  const char* what;
  const char* code;  // KeyboardEvent.code
  // The Unicode value of the typed character, or 0 when the key types none. The keystroke carries
  // the code page 437 value instead, so 0xF6 is expected to come out as 0x94.
  std::uint32_t typed;
  int mods;
  KeyOwner owner;
  int ch, scan;  // the keystroke, for the program's keys
};

// Makes a failing row print its description.
void PrintTo(const WebKeyCase& c, std::ostream* os) {
  *os << c.what;
}

class WebKeyTable : public ::testing::TestWithParam<WebKeyCase> {};

TEST_P(WebKeyTable, BrowserKeysGiveTheDesktopsKeystrokes) {
  const WebKeyCase& c = GetParam();
  BrowserKey k;
  k.code = c.code;
  k.typed = c.typed;
  k.shift = (c.mods & kShift) != 0;
  k.ctrl = (c.mods & kCtrl) != 0;
  k.alt = (c.mods & kAlt) != 0;
  k.meta = (c.mods & kMeta) != 0;
  const WebKey w = translate_browser_key(k);
  ASSERT_EQ(w.owner, c.owner);
  // A key that is not the program's has no keystroke to check, so the zeros in those rows are only
  // filler.
  if (c.owner != KeyOwner::kProgram) return;
  EXPECT_EQ(w.stroke.ch, c.ch);
  EXPECT_EQ(w.stroke.scan, c.scan);
}

constexpr KeyOwner kProgram = KeyOwner::kProgram, kBrowser = KeyOwner::kBrowser,
                   kShot = KeyOwner::kScreenshot;

// Modifiers can change the owner: F12 alone takes a screenshot, with Ctrl it stays with the
// browser. On the keypad the code can outweigh the character, as a typed comma on NumpadDecimal
// still gives a point, while Numpad7 with nothing typed gives character 0 and scan 0x47.
INSTANTIATE_TEST_SUITE_P(
    Keys, WebKeyTable,
    ::testing::Values(WebKeyCase{"Tab", "Tab", 0, 0, kProgram, 9, 0x0F},
                      WebKeyCase{"Shift+Tab", "Tab", 0, kShift, kProgram, 0, 0x0F},
                      WebKeyCase{"Return", "Enter", 0, 0, kProgram, 13, 0x1C},
                      WebKeyCase{"keypad Enter", "NumpadEnter", 0, 0, kProgram, 13, 0x1C},
                      WebKeyCase{"Backspace", "Backspace", 0, 0, kProgram, 8, 0x0E},
                      WebKeyCase{"Escape", "Escape", 0, 0, kProgram, 27, 0x01},
                      WebKeyCase{"Space", "Space", ' ', 0, kProgram, ' ', 0x39},
                      WebKeyCase{"digit 7", "Digit7", '7', 0, kProgram, '7', 0x08},
                      WebKeyCase{"period", "Period", '.', 0, kProgram, '.', 0x34},
                      WebKeyCase{"letter a", "KeyA", 'a', 0, kProgram, 'a', 0x1E},
                      WebKeyCase{"Shift+a", "KeyA", 'A', kShift, kProgram, 'A', 0x1E},
                      // A German layout: the key where a US keyboard has Y types z, and
                      // the one right of L types an umlaut, which code page 437 has.
                      WebKeyCase{"z on a German layout", "KeyY", 'z', 0, kProgram, 'z', 0x15},
                      WebKeyCase{"umlaut", "Semicolon", 0xF6, 0, kProgram, 0x94, 0x27},
                      WebKeyCase{"a dead key types nothing", "Backquote", 0, 0, kBrowser, 0, 0},
                      WebKeyCase{"a character outside code page 437", "KeyE", 0x20AC, 0, kBrowser,
                                 0, 0},
                      WebKeyCase{"keypad 7", "Numpad7", '7', 0, kProgram, '7', 0x47},
                      WebKeyCase{"keypad 7 without Num Lock", "Numpad7", 0, 0, kProgram, 0, 0x47},
                      WebKeyCase{"keypad point is a point on every layout", "NumpadDecimal", ',', 0,
                                 kProgram, '.', 0x53},
                      WebKeyCase{"F1", "F1", 0, 0, kProgram, 0, 0x3B},
                      WebKeyCase{"F11", "F11", 0, 0, kProgram, 0, 0x85},
                      WebKeyCase{"Shift+F2", "F2", 0, kShift, kProgram, 0, 0x55},
                      WebKeyCase{"Up", "ArrowUp", 0, 0, kProgram, 0, 0x48},
                      WebKeyCase{"Delete", "Delete", 0, 0, kProgram, 0, 0x53},
                      WebKeyCase{"F12 is the screenshot key", "F12", 0, 0, kShot, 0, 0},
                      WebKeyCase{"PrintScreen too", "PrintScreen", 0, 0, kShot, 0, 0},
                      WebKeyCase{"Ctrl+F12 stays the browser's", "F12", 0, kCtrl, kBrowser, 0, 0},
                      WebKeyCase{"Ctrl+R reloads", "KeyR", 'r', kCtrl, kBrowser, 0, 0},
                      WebKeyCase{"Alt+F4 closes", "F4", 0, kAlt, kBrowser, 0, 0},
                      WebKeyCase{"Meta+Tab", "Tab", 0, kMeta, kBrowser, 0, 0},
                      WebKeyCase{"Shift alone", "ShiftLeft", 0, kShift, kBrowser, 0, 0},
                      WebKeyCase{"a key a PC lacks", "AudioVolumeUp", 0, 0, kBrowser, 0, 0},
                      WebKeyCase{"a function key a PC lacks", "F13", 0, 0, kBrowser, 0, 0}));

// The scan code can stay 0, because the queue tests look only at how many keys arrive.
KeyStroke stroke(char c) {
  return KeyStroke{static_cast<std::uint8_t>(c), 0};
}

TEST(WebEventQueue, AKeyCheckNeverTakesAPointerEvent) {
  Machine m;
  WebEventQueue q;
  q.key(stroke('1'));
  // One report, two events: a move to (10, 20) and then a press. The queue now holds key, move,
  // press, key.
  q.pointer(10, 20, 1);
  q.key(stroke('2'));
  EXPECT_TRUE(q.deliver_one(m, PumpReason::kKeyboard));
  EXPECT_EQ(m.keys.size(), 1u);
  // The move and the press wait for reads of the driver; the key behind them waits too.
  EXPECT_FALSE(q.deliver_one(m, PumpReason::kKeyboard));
  EXPECT_TRUE(q.deliver_one(m, PumpReason::kMouse));
  EXPECT_EQ(m.mouse.x(), 10);
  EXPECT_EQ(m.mouse.y(), 20);
  // The move arrives with the buttons still up, so the program sees the pointer in place before
  // the press.
  EXPECT_EQ(m.mouse.host_button_bits(), 0);
  EXPECT_TRUE(q.deliver_one(m, PumpReason::kMouse));
  EXPECT_EQ(m.mouse.host_button_bits(), 1);
  EXPECT_TRUE(q.deliver_one(m, PumpReason::kKeyboard));
  EXPECT_EQ(m.keys.size(), 2u);
  EXPECT_TRUE(q.empty());
}

TEST(WebEventQueue, EveryPressAndReleaseOfAQuickClickReachesAMouseRead) {
  Machine m;
  WebEventQueue q;
  q.pointer(5, 6, 0);
  q.pointer(5, 6, 1);
  q.pointer(5, 6, 3);  // the right button joins
  q.pointer(5, 6, 0);  // both let go in one report
  // Four reports need five reads, because each read changes at most one button. Going from 3 to 0
  // passes through 2: the left button is released first, then the right.
  const std::uint16_t seen[] = {0, 1, 3, 2, 0};
  for (std::uint16_t bits : seen) {
    ASSERT_TRUE(q.deliver_one(m, PumpReason::kMouse));
    EXPECT_EQ(m.mouse.host_button_bits(), bits);
  }
  EXPECT_FALSE(q.deliver_one(m, PumpReason::kMouse));
}

TEST(WebEventQueue, MovesNobodyReadAreMerged) {
  Machine m;
  WebEventQueue q;
  // With no button change between them, the 100 moves collapse into the last, and a single read
  // gives x = 99.
  for (int x = 0; x < 100; ++x) q.pointer(x, 7, 0);
  ASSERT_TRUE(q.deliver_one(m, PumpReason::kMouse));
  EXPECT_EQ(m.mouse.x(), 99);
  EXPECT_TRUE(q.empty());
}

// At a hand-over the script's held buttons are let go, one release each,
// and the person's first press after it is a press of its own.
TEST(WebEventQueue, WhatTheScriptHeldIsLetGoAndThePersonsClickIsAClick) {
  Machine m;
  WebEventQueue q;
  q.pointer(5, 6, 5);  // the script holds the left and the middle button
  // Three steps: the move, then one press for each of the two bits in 5, which are 1 and 4.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(q.deliver_one(m, PumpReason::kMouse));
  ASSERT_EQ(m.mouse.host_button_bits(), 5);
  // Clearing comes first, since the releases that let_go adds are themselves queued and would be
  // lost. It is given the buttons the machine really holds, so 5 goes down to 4 and then to 0.
  q.clear();
  q.let_go(m.mouse.host_button_bits());
  for (std::uint16_t bits : {std::uint16_t{4}, std::uint16_t{0}}) {
    ASSERT_TRUE(q.deliver_one(m, PumpReason::kMouse));
    EXPECT_EQ(m.mouse.host_button_bits(), bits);
  }
  EXPECT_TRUE(q.empty());
  // The pointer is already at (5, 6), yet a move is delivered again after the hand-over, so the
  // press takes the second read.
  q.pointer(5, 6, 1);
  ASSERT_TRUE(q.deliver_one(m, PumpReason::kMouse));  // the move
  ASSERT_TRUE(q.deliver_one(m, PumpReason::kMouse));
  EXPECT_EQ(m.mouse.host_button_bits(), 1);
  EXPECT_TRUE(q.empty());
}

TEST(WebEventQueue, AComputationTakesNothingAndWithoutADriverPointerEventsPassWithKeys) {
  Machine m;
  WebEventQueue q;
  q.key(stroke('x'));
  // A refused event stays queued: the keyboard check on the next line still gets the key.
  EXPECT_FALSE(q.deliver_one(m, PumpReason::kBusy));
  EXPECT_TRUE(q.deliver_one(m, PumpReason::kKeyboard));
  // Without a driver no mouse read would ever fetch pointer events, and they would hold up the
  // keys behind them. Keyboard checks therefore take them too, still one step at a time: the move,
  // then the press.
  m.mouse.set_installed(false);
  q.pointer(1, 2, 1);
  EXPECT_TRUE(q.deliver_one(m, PumpReason::kKeyboard));
  EXPECT_TRUE(q.deliver_one(m, PumpReason::kKeyboard));
  EXPECT_EQ(m.mouse.host_button_bits(), 1);
  EXPECT_TRUE(q.empty());
}

TEST(FrameDiff, SendsTheWholeScreenFirstThenOnlyTheRectangleAroundWhatChanged) {
  Framebuffer fb;
  FrameDiff diff;
  std::vector<std::uint8_t> rgba;
  // There is no earlier frame to compare with, so even a blank screen is sent whole, four bytes to
  // a pixel. The same screen again gives no rectangle.
  std::optional<FrameDiff::Rect> r = diff.update(fb, rgba);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->width, kScreenWidth);
  EXPECT_EQ(r->height, kScreenHeight);
  EXPECT_EQ(rgba.size(), static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4);
  EXPECT_FALSE(diff.update(fb, rgba));

  fb.set(10, 7, 4);     // red
  fb.set(3, 5, 15);     // white
  // The pixel is 0 already, so writing 0 must not stretch the rectangle to the bottom right
  // corner.
  fb.set(639, 479, 0);  // unchanged
  r = diff.update(fb, rgba);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->x, 3);
  EXPECT_EQ(r->y, 5);
  // Columns 3 to 10 make a width of 8 and rows 5 to 7 a height of 3, which is 8 * 3 * 4 = 96
  // bytes.
  EXPECT_EQ(r->width, 8);
  EXPECT_EQ(r->height, 3);
  ASSERT_EQ(rgba.size(), 8u * 3 * 4);
  const std::uint8_t white[] = {0xFF, 0xFF, 0xFF, 0xFF}, red[] = {0xAA, 0x00, 0x00, 0xFF},
                     black[] = {0, 0, 0, 0xFF};
  EXPECT_TRUE(std::equal(white, white + 4, &rgba[0]));
  EXPECT_TRUE(std::equal(black, black + 4, &rgba[4]));
  // Offsets count from the rectangle's corner: (10, 7) is column 7 of row 2, at byte (2 * 8 + 7) *
  // 4 = 92, the last pixel sent.
  EXPECT_TRUE(std::equal(red, red + 4, &rgba[(2 * 8 + 7) * 4]));
  EXPECT_FALSE(diff.update(fb, rgba));
}

}  // namespace
}  // namespace kd::platform
