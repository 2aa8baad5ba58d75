/*
 * Replays short pointer scripts through the mouse layer and checks the events it reports. A test
 * installs its script, calls MouseInit, then reads with GetMouseEvent, which returns 1 and fills
 * ev when position or buttons changed, and 0 when they did not. The screen mode and the presence
 * of a driver must be settled before MouseInit, because it records both in the state that mi_state
 * exposes.
 */
#include "input/mouse.h"

#include <gtest/gtest.h>

#include "gfx/graphics.h"
#include "support/screen_fixture.h"

namespace kd {
namespace {

using Mouse = test::ScreenTest;

TEST_F(Mouse, InitInTheGraphicsModeReadsTheWholeScreen) {
  use_script("");
  EXPECT_EQ(MouseInit(), 3);
  const MOUINFO& s = mi_state();
  EXPECT_EQ(s.fInit, 1);
  EXPECT_NE(s.fExist, 0);
  EXPECT_EQ(s.fGraph, 1);
  EXPECT_EQ(s.xActual, 639);
  EXPECT_EQ(s.xVirtual, 639);
  EXPECT_EQ(s.yActual, 479);
  EXPECT_EQ(s.yVirtual, 479);
  EXPECT_TRUE(m().mouse.pointer_visible());
}

TEST_F(Mouse, FirstReadAfterInitReportsNoChange) {
  use_script("wait 1\n");
  MouseInit();
  // Marker values that no step of this script produces, so any write to ev would show.
  ev = EVENT{7, 8, 9};
  EXPECT_EQ(GetMouseEvent(&ev), 0);
  EXPECT_EQ(ev.x, 7);  // untouched
  EXPECT_EQ(ev.fsBtn, 9);
}

TEST_F(Mouse, PressAndReleaseGiveTwoEventsThenQuiet) {
  use_script("press left\nrelease left\nwait 2\n");
  MouseInit();
  EXPECT_EQ(GetMouseEvent(&ev), 1);
  EXPECT_EQ(ev.fsBtn, 1);
  EXPECT_EQ(GetMouseEvent(&ev), 1);
  EXPECT_EQ(ev.fsBtn, 0);
  EXPECT_EQ(GetMouseEvent(&ev), 0);
  EXPECT_EQ(GetMouseEvent(&ev), 0);
  EXPECT_EQ(ev.x, 320);  // still the last reported position
  EXPECT_EQ(ev.y, 240);
}

TEST_F(Mouse, CornerOfTheScreenAndPositionsBeyondIt) {
  // The second move is clamped to 639, 0; y still differs from 479, so it counts as a change.
  use_script("move 639 479\nmove 900 -3\n");
  MouseInit();
  EXPECT_EQ(GetMouseEvent(&ev), 1);
  EXPECT_EQ(ev.x, 639);
  EXPECT_EQ(ev.y, 479);
  EXPECT_EQ(GetMouseEvent(&ev), 1);
  EXPECT_EQ(ev.x, 639);
  EXPECT_EQ(ev.y, 0);
}

TEST_F(Mouse, TextModeCountsEightPixelCellsFromOne) {
  gfx::setvideomode(3);
  use_script("move 0 0\nmove 639 199\nmove 639 479\n");
  MouseInit();
  EXPECT_EQ(mi_state().fGraph, 0);
  EXPECT_EQ(mi_state().yVirtual, 199);
  // The driver starts at 320, 240: the vertical range set by init clamps it.
  EXPECT_EQ(GetMouseEvent(&ev), 1);
  EXPECT_EQ(ev.x, 1);
  EXPECT_EQ(ev.y, 1);
  EXPECT_EQ(GetMouseEvent(&ev), 1);
  // Cell = pixel / 8 + 1: 639 / 8 is 79, giving column 80, and 199 / 8 is 24, giving row 25.
  EXPECT_EQ(ev.x, 80);
  EXPECT_EQ(ev.y, 25);
  EXPECT_EQ(GetMouseEvent(&ev), 0);  // clamped to the same cell
}

TEST_F(Mouse, WithoutADriverEverythingIsZero) {
  m().mouse.set_installed(false);
  use_script("move 10 10\npress left\n");
  EXPECT_EQ(MouseInit(), 0);
  EXPECT_EQ(mi_state().fExist, 0);
  // Set even without a driver: fInit says that initialisation ran, fExist whether it found a
  // mouse.
  EXPECT_EQ(mi_state().fInit, 1);
  EXPECT_EQ(GetMouseEvent(&ev), 0);
  EXPECT_EQ(SetZgrSicht(2), 0);
  EXPECT_EQ(ev.x, 0);
  EXPECT_EQ(ev.y, 0);
  EXPECT_EQ(ev.fsBtn, 0);
}

TEST_F(Mouse, LayerInitialisesItselfOnFirstUse) {
  use_script("");
  // No MouseInit comes first, so this call has to run it before hiding the pointer; 2 hides, 1
  // shows.
  SetZgrSicht(2);
  EXPECT_EQ(mi_state().fInit, 1);
  EXPECT_FALSE(m().mouse.pointer_visible());
  SetZgrSicht(1);
  EXPECT_TRUE(m().mouse.pointer_visible());
}

}  // namespace
}  // namespace kd
