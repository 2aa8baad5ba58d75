#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/bios_keys.h"
#include "machine/framebuffer.h"
#include "machine/keyboard_buffer.h"
#include "machine/mouse_driver.h"
#include "text/printable.h"
#include "text/utf8.h"

namespace kd::platform {
namespace {

TEST(Utf8, DecodesEachLengthAndRefusesBrokenSequences) {
  struct Case {
    const char* text;
    std::vector<std::uint32_t> code_points;
  } cases[] = {
      {"a.9", {'a', '.', '9'}},
      {"\xC3\xBC\xC3\x9F", {0xFC, 0xDF}},        // üß
      {"\xE2\x8C\x82x", {0x2302, 'x'}},          // ⌂
      {"\xF0\x9F\x98\x80", {0x1F600}},           // beyond the BMP
      {"\x80z", {kNotACharacter, 'z'}},          // a continuation byte alone
      {"\xC3z", {kNotACharacter, 'z'}},          // its continuation missing
      {"\xE2\x8C", {kNotACharacter}},            // cut off at the end
      {"\xFF\xC3\xA4", {kNotACharacter, 0xE4}},  // no lead byte at all, then ä
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> got;
    const std::size_t n = std::strlen(c.text);
    for (std::size_t i = 0; i < n;) got.push_back(next_code_point(c.text, n, i));
    EXPECT_EQ(got, c.code_points) << c.text;
  }
}

TEST(Printable, ControlAndBrokenBytesAreEscapedTextPasses) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"HELV.FON", "HELV.FON"},
      {"Auflösung ß €", "Auflösung ß €"},  // UTF-8 passes
      {"\x1b[31mred\x07", "\\x1b[31mred\\x07"},
      {"tab\there\nnew\rline\x7f", "tab\\x09here\\x0anew\\x0dline\\x7f"},
      {std::string_view("a\0b", 3), "a\\x00b"},
      // A backslash is doubled only where it could start an escape.
      {"C:\\fonts\\HELV.FON", "C:\\fonts\\HELV.FON"},
      {"back\\slash\\", "back\\slash\\"},
      {"a\\x1b", "a\\\\x1b"},
      {"a\\\\b", "a\\\\\\b"},
      {"a\\\x1b", "a\\\\\\x1b"},
      {"a\\\xe2\x80\xae", "a\\\\\\xe2\\x80\\xae"},
      // Characters a terminal shows as nothing, or that turn the line
      // around, are shown by their bytes.
      {"evil\xe2\x80\xaeNOF.exe", "evil\\xe2\\x80\\xaeNOF.exe"},  // U+202E
      {"zero\xe2\x80\x8bwidth", "zero\\xe2\\x80\\x8bwidth"},      // U+200B
      {"\xef\xbb\xbfkey", "\\xef\\xbb\\xbfkey"},                  // U+FEFF
      {"soft\xc2\xadhyphen", "soft\\xc2\\xadhyphen"},             // U+00AD
      {"line\xe2\x80\xa8par\xe2\x80\xa9", "line\\xe2\\x80\\xa8par\\xe2\\x80\\xa9"},
      {"\xe2\x81\xa6iso\xe2\x81\xa9", "\\xe2\\x81\\xa6iso\\xe2\\x81\\xa9"},  // U+2066, U+2069
      {"vs\xef\xb8\x8f", "vs\\xef\\xb8\\x8f"},                               // U+FE0F
      {"tag\xf3\xa0\x81\x81", "tag\\xf3\\xa0\\x81\\x81"},                    // U+E0041
      {"\xef\xb7\x90\xef\xbf\xbe", "\\xef\\xb7\\x90\\xef\\xbf\\xbe"},        // U+FDD0, U+FFFE
      {"\xee\x80\x80", "\\xee\\x80\\x80"},                                   // U+E000, private use
      {"\xe3\x85\xa4", "\\xe3\\x85\\xa4"},                                   // U+3164, a filler
      // Visible neighbours of those ranges pass.
      {"\xe2\x80\x90\xe2\x80\xaf\xef\xbf\xbd\xef\xbc\xa1",
       "\xe2\x80\x90\xe2\x80\xaf\xef\xbf\xbd\xef\xbc\xa1"},
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},  // C1 CSI spelt in UTF-8
      {"\x9b"
       "2J",
       "\\x9b2J"},                                              // C1 CSI as a raw byte
      {"\xc3", "\\xc3"},                                        // cut short
      {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},  // overlong, surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.in;
}

TEST(Framebuffer, WritesOutsideTheScreenAreDropped) {
  Framebuffer fb;
  for (long x : {-1L, 640L, 100000L, -100000L}) fb.set(x, 10, 4);
  for (long y : {-1L, 480L, 70000L}) fb.set(10, y, 4);
  fb.fill_row(-50, 700, 479, 5);
  fb.fill_row(-50, 700, 480, 6);
  for (int x = 0; x < kScreenWidth; ++x) EXPECT_EQ(fb.get(x, 479), 5);
  EXPECT_EQ(fb.get(10, 10), 0);
  EXPECT_EQ(fb.get(-1, 0), 0);  // reads off screen are harmless too
}

TEST(Framebuffer, KeepsOnlyTheLowFourBits) {
  Framebuffer fb;
  fb.set(0, 0, 0x1F);
  EXPECT_EQ(fb.get(0, 0), 15);
}

TEST(KeyboardBuffer, DeliversInTheOrderTyped) {
  KeyboardBuffer kb;
  kb.push({'2', 0x03});
  kb.push({'.', 0x34});
  kb.push({13, 0x1C});
  EXPECT_EQ(kb.pop(), (KeyStroke{'2', 0x03}));
  EXPECT_EQ(kb.pop(), (KeyStroke{'.', 0x34}));
  EXPECT_EQ(kb.pop(), (KeyStroke{13, 0x1C}));
  EXPECT_TRUE(kb.empty());
}

TEST(MouseDriver, HideCounterCountsUpAndShowCountsDownToZero) {
  MouseDriver d;
  MouseRegs r;
  r.ax = 0;
  d.call(r);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 3);
  EXPECT_FALSE(d.pointer_visible());  // hidden after reset
  auto fn = [&](std::uint16_t f) {
    MouseRegs q;
    q.ax = f;
    d.call(q);
  };
  fn(1);
  EXPECT_TRUE(d.pointer_visible());
  fn(1);  // already at 0: stays visible
  EXPECT_EQ(d.hide_counter(), 0);
  fn(2);
  fn(2);
  fn(1);
  EXPECT_FALSE(d.pointer_visible());
  fn(1);
  EXPECT_TRUE(d.pointer_visible());
}

TEST(MouseDriver, ReadsPositionButtonsAndClampsToTheVerticalRange) {
  MouseDriver d;
  MouseRegs r;
  d.call(r);  // reset
  d.host_move(639, 479);
  d.host_buttons(1);
  r = MouseRegs{3, 0, 0, 0};
  d.call(r);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 639);
  EXPECT_EQ(r.dx, 479);
  // Function 8 sets the vertical range from CX and DX, in either order, as
  // the driver orders them itself.
  struct RangeCase {
    std::uint16_t cx, dx;
    int raw_y, y;
  };
  for (const RangeCase& c :
       {RangeCase{0, 199, 300, 199}, RangeCase{0, 199, -5, 0}, RangeCase{199, 0, 300, 199},
        RangeCase{400, 100, 50, 100}, RangeCase{400, 100, 450, 400}}) {
    r = MouseRegs{8, 0, c.cx, c.dx};
    d.call(r);
    d.host_move(-20, c.raw_y);
    r = MouseRegs{3, 0, 0, 0};
    d.call(r);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, c.y) << "range " << c.cx << ", " << c.dx << ", pointer at " << c.raw_y;
  }
}

TEST(MouseDriver, AbsentDriverLeavesTheRegisters) {
  MouseDriver d(false);
  MouseRegs r;
  d.call(r);
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.bx, 0);
}

// Functions the program never calls (set position, horizontal range,
// event handlers) do nothing: the registers and the pointer stay.
TEST(MouseDriver, UnknownFunctionsChangeNothing) {
  MouseDriver d;
  MouseRegs r;
  d.call(r);  // reset
  d.host_move(300, 200);
  for (std::uint16_t fn : {4, 7, 0x0C, 0x21, 0xFFFF}) {
    r = MouseRegs{fn, 11, 22, 33};
    d.call(r);
    EXPECT_EQ(r.ax, fn);
    EXPECT_EQ(r.bx, 11);
    EXPECT_EQ(r.cx, 22);
    EXPECT_EQ(r.dx, 33);
  }
  r = MouseRegs{3, 0, 0, 0};
  d.call(r);
  EXPECT_EQ(r.cx, 300);
  EXPECT_EQ(r.dx, 200);
  EXPECT_FALSE(d.pointer_visible());
}

struct KeyCase {
  const char* spec;
  int ch, scan;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.spec;
}

class BiosKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BiosKeyTable, ReportsTheBiosPair) {
  const KeyCase& c = GetParam();
  std::optional<KeyStroke> k = keystroke_for(c.spec);
  ASSERT_TRUE(k.has_value()) << c.spec;
  EXPECT_EQ(k->ch, c.ch) << c.spec;
  EXPECT_EQ(k->scan, c.scan) << c.spec;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BiosKeyTable,
    ::testing::Values(
        KeyCase{"Tab", 9, 0x0F}, KeyCase{"Shift+Tab", 0, 0x0F}, KeyCase{"Return", 13, 0x1C},
        KeyCase{"Enter", 13, 0x1C}, KeyCase{"Backspace", 8, 0x0E}, KeyCase{"Escape", 27, 0x01},
        KeyCase{"Ctrl+I", 9, 0x17}, KeyCase{"Ctrl+M", 13, 0x32}, KeyCase{"Ctrl+O", 15, 0x18},
        KeyCase{"Ctrl+A", 1, 0x1E}, KeyCase{"Ctrl+Z", 26, 0x2C}, KeyCase{"Alt+X", 0, 0x2D},
        KeyCase{"F1", 0, 0x3B}, KeyCase{"F10", 0, 0x44}, KeyCase{"F12", 0, 0x86},
        KeyCase{"Alt+F11", 0, 0x8B}, KeyCase{"Shift+F1", 0, 0x54}, KeyCase{"Up", 0, 0x48},
        KeyCase{"Left", 0, 0x4B}, KeyCase{"0", '0', 0x0B}, KeyCase{"1", '1', 0x02},
        KeyCase{".", '.', 0x34}, KeyCase{"KP.", '.', 0x53}, KeyCase{"KP7", '7', 0x47},
        KeyCase{"a", 'a', 0x1E}, KeyCase{"Shift+a", 'A', 0x1E}, KeyCase{"Space", ' ', 0x39}));

TEST(BiosKeys, UnknownNamesAndUnreportedCombinationsAreRefused) {
  EXPECT_FALSE(keystroke_for("NoSuchKey"));
  EXPECT_FALSE(keystroke_for("Hyper+Tab"));
  EXPECT_FALSE(keystroke_for("Ctrl+="));  // the BIOS reports nothing for it
}

TEST(BiosKeys, TypedCharactersUseTheMainBlock) {
  EXPECT_EQ(keystroke_for_char('7'), (KeyStroke{'7', 0x08}));
  EXPECT_EQ(keystroke_for_char('.'), (KeyStroke{'.', 0x34}));
  EXPECT_EQ(keystroke_for_char('X'), (KeyStroke{'X', 0x2D}));
  EXPECT_FALSE(keystroke_for_char('\x01'));
}

}  // namespace
}  // namespace kd::platform
