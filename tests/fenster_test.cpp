#include "screen/fenster.h"

#include <gtest/gtest.h>

#include "gfx/graphics.h"
#include "support/screen_fixture.h"

namespace kd {
namespace {

using Frames = test::ScreenTest;

TEST_F(Frames, RaisedFrameCornersAndEdges) {
  Fenster1(10, 20, 30, 40);
  EXPECT_EQ(px(10, 20), 15);  // top left
  EXPECT_EQ(px(30, 20), 8);   // top right
  EXPECT_EQ(px(10, 40), 8);   // bottom left
  EXPECT_EQ(px(30, 40), 8);   // bottom right
  EXPECT_EQ(px(10, 30), 15);
  EXPECT_EQ(px(20, 20), 15);
  EXPECT_EQ(px(30, 30), 8);
  EXPECT_EQ(px(20, 40), 8);
  EXPECT_EQ(px(20, 30), 0);  // the inside is the caller's
  EXPECT_EQ(gfx::getcolor(), 8);
}

TEST_F(Frames, SunkenFrameCornersAndEdges) {
  Fenster2(10, 20, 30, 40);
  EXPECT_EQ(px(10, 20), 8);
  EXPECT_EQ(px(30, 20), 8);
  EXPECT_EQ(px(10, 40), 8);
  EXPECT_EQ(px(30, 40), 15);
  EXPECT_EQ(px(30, 30), 15);
  EXPECT_EQ(px(20, 40), 15);
  EXPECT_EQ(px(10, 30), 8);
  EXPECT_EQ(px(20, 20), 8);
}

TEST_F(Frames, FlatFramesAreAllDarkGrey) {
  Fenster1(10, 10, 10, 30);
  Fenster2(20, 10, 40, 10);
  EXPECT_EQ(count(10, 10, 10, 30, 8), 21);
  EXPECT_EQ(count(20, 10, 40, 10, 8), 21);
}

TEST_F(Frames, EdgesBelowTheScreenAreClipped) {
  Fenster1(511, 0, 624, 480);
  EXPECT_EQ(px(511, 0), 15);
  EXPECT_EQ(px(511, 479), 15);  // the left edge runs to the last row; its dark corner is off screen
  EXPECT_EQ(px(624, 0), 8);
  EXPECT_EQ(px(624, 479), 8);
  EXPECT_EQ(count(512, 479, 623, 479, 8), 0);
}

}  // namespace
}  // namespace kd
