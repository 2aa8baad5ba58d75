/*
 * Checks which of six buttons appears highlighted after Fenster3 and Fenster4 run. Both draw on
 * the screen, and highlighted(k) reads it back, so each test first paints the grey panel behind
 * the buttons.
 */
#include <gtest/gtest.h>

#include "app/menue.h"
#include "gfx/graphics.h"
#include "support/program_fixture.h"

namespace kd {
namespace {

using Highlight = test::ProgramTest;

TEST_F(Highlight, Fenster3MovesOneButtonWithWrapAround) {
  struct Case {
    // Key 9 steps forward and 15 back, modulo 6: 5 goes to 0, and 0 to 5. Other keys, and
    // positions outside 0 to 5, come back unchanged.
    short position, key, result;
  } cases[] = {{5, 9, 0}, {0, 15, 5}, {2, 9, 3}, {2, 15, 1},  {3, 13, 3},
               {3, 0, 3}, {3, 27, 3}, {6, 9, 6}, {-1, 15, -1}};
  for (const Case& c : cases) {
    gfx::setvideomode(gfx::kVres16Color);
    gfx::setcolor(7);
    gfx::rectangle(gfx::kGFillInterior, 511, 0, 623, 479);
    // For positions 6 and -1 nothing is raised beforehand, and no button may be afterwards.
    if (c.position >= 0 && c.position <= 5)
      Fenster4(c.position == 0, c.position == 1, c.position == 2, c.position == 3, c.position == 4,
               c.position == 5);
    EXPECT_EQ(Fenster3(c.position, c.key), c.result) << c.position << " " << c.key;
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(highlighted(k), k == c.result) << c.position << " " << c.key << " button " << k;
    }
  }
}

TEST_F(Highlight, Fenster4SetsEachButtonAndLeavesOtherFlagsAlone) {
  gfx::setcolor(7);
  gfx::rectangle(gfx::kGFillInterior, 511, 0, 623, 479);
  Fenster4(0, 0, 0, 1, 0, 0);
  // The 0 for button 3 clears what the call before set.
  Fenster4(1, 0, 0, 0, 0, 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(highlighted(k), k == 0) << k;
  Fenster4(2, 1, 2, 2, 2, 2);  // 2 changes nothing
  for (int k = 0; k < 6; ++k) EXPECT_EQ(highlighted(k), k <= 1) << k;
  EXPECT_GT(count(515, 274, 619, 291, 8), 0);  // the raised frame's dark edges
}

}  // namespace
}  // namespace kd
