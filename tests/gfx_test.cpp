/*
 * Draws lines, rectangles and single pixels on a 640 by 480 screen of 16 colours, then reads the
 * result back with px() for one pixel and count() for an area whose corners are included. The
 * drawing colour and the current position persist between calls, so each test sets a colour before
 * it draws, and moveto() comes before lineto().
 */
#include <gtest/gtest.h>

#include "gfx/graphics.h"
#include "support/screen_fixture.h"

namespace kd::gfx {
namespace {

using Gfx = test::ScreenTest;

TEST_F(Gfx, ModeSwitchAndRestore) {
  videoconfig vc;
  getvideoconfig(&vc);
  EXPECT_EQ(vc.mode, 18);
  EXPECT_EQ(vc.numxpixels, 640);
  EXPECT_EQ(vc.numypixels, 480);
  EXPECT_EQ(vc.numcolors, 16);
  EXPECT_NE(setvideomode(kDefaultMode), 0);
  getvideoconfig(&vc);
  EXPECT_EQ(vc.mode, 3);  // the text mode found at start
  EXPECT_EQ(vc.numxpixels, 0);
  EXPECT_EQ(vc.numtextrows, 25);
  EXPECT_EQ(setvideomode(8), 0);  // no monochrome graphics adapter: nothing changes
  getvideoconfig(&vc);
  EXPECT_EQ(vc.mode, 3);
}

TEST_F(Gfx, LinesIncludeBothEndsInEveryDirection) {
  struct Case {
    short x0, y0, x1, y1;
    int pixels;
  } cases[] = {{10, 10, 20, 10, 11}, {20, 10, 10, 10, 11}, {5, 5, 5, 0, 6},   {0, 0, 7, 7, 8},
               {7, 0, 0, 7, 8},      {3, 3, 3, 3, 1},      {0, 0, 10, 3, 11}, {12, 2, 9, 14, 13}};
  for (const Case& c : cases) {
    // Sets the mode again for a blank screen; pixels left by the previous case would be counted
    // too.
    setvideomode(kVres16Color);
    setcolor(4);
    moveto(c.x0, c.y0);
    lineto(c.x1, c.y1);
    EXPECT_EQ(px(c.x0, c.y0), 4);
    EXPECT_EQ(px(c.x1, c.y1), 4);
    EXPECT_EQ(count(0, 0, 30, 30, 4), c.pixels)
        << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1;
    // One pixel a step along the longer axis (the count above), each within
    // half a pixel of the true line across it.
    const bool along_x = std::abs(c.x1 - c.x0) >= std::abs(c.y1 - c.y0);
    const int span = along_x ? c.x1 - c.x0 : c.y1 - c.y0;
    // A single point has span 0 and is skipped, since t divides by span. A negative span still
    // gives t from 0 to 1. For 0,0-10,3 at x = 5, t is 0.5 and the true y 1.5, so row 1 or 2
    // passes.
    for (int y = 0; y <= 30 && span != 0; ++y) {
      for (int x = 0; x <= 30; ++x) {
        if (px(x, y) != 4) continue;
        const double t = static_cast<double>(along_x ? x - c.x0 : y - c.y0) / span;
        const double across =
            along_x ? y - (c.y0 + t * (c.y1 - c.y0)) : x - (c.x0 + t * (c.x1 - c.x0));
        EXPECT_LE(std::abs(across), 0.5) << "pixel " << x << "," << y << " of " << c.x0 << ","
                                         << c.y0 << "-" << c.x1 << "," << c.y1;
      }
    }
  }
}

TEST_F(Gfx, LinesOffTheScreenAreClipped) {
  setcolor(8);
  moveto(1, 480);
  lineto(510, 480);  // the row below the screen
  EXPECT_EQ(count(0, 0, 639, 479, 8), 0);
  moveto(-100, 5);
  lineto(700, 5);
  EXPECT_EQ(count(0, 5, 639, 5, 8), 640);
}

TEST_F(Gfx, RectanglesFillOrOutlineAndClip) {
  setcolor(15);
  rectangle(kGFillInterior, 1, 0, 510, 480);
  // Columns 1 to 510 and rows 0 to 479 remain; row 480 is clipped.
  EXPECT_EQ(count(0, 0, 639, 479, 15), 510 * 480);
  EXPECT_EQ(px(0, 0), 0);
  EXPECT_EQ(px(511, 479), 0);
  setcolor(8);
  rectangle(kGBorder, 1, 0, 510, 480);
  EXPECT_EQ(px(1, 0), 8);
  EXPECT_EQ(px(510, 479), 8);
  EXPECT_EQ(px(1, 479), 8);
  EXPECT_EQ(px(2, 1), 15);
  EXPECT_EQ(px(509, 478), 15);  // the bottom edge at 480 is off the screen
  // The clipped bottom edge must not reappear on row 479.
  EXPECT_EQ(count(2, 1, 509, 479, 8), 0);
}

TEST_F(Gfx, PixelsOffTheScreenAreIgnored) {
  setcolor(4);
  for (short x : {-1, 640, 32767, -32768}) EXPECT_EQ(setpixel(x, 5), -1);
  EXPECT_EQ(setpixel(639, 479), 0);
  EXPECT_EQ(px(639, 479), 4);
  // Exactly one pixel shows that no refused x wrapped round onto the screen.
  EXPECT_EQ(count(0, 0, 639, 479, 4), 1);
}

TEST_F(Gfx, ColourIsTheLowFourBitsAndStartsWhite) {
  EXPECT_EQ(getcolor(), 15);
  EXPECT_EQ(setcolor(4), 15);
  EXPECT_EQ(getcolor(), 4);
}

}  // namespace
}  // namespace kd::gfx
