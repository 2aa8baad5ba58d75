/*
 * Drives the whole program with input scripts and checks what a mouse drag over the diagram does
 * to the record and the screen. Each script answers the start-up query, computes a diagram and
 * then drags. The corners of the drag are mapped linearly to new ranges, kept as floats and as
 * texts. The scripts here stop without choosing "Ende:", and run_program is expected to return -1
 * for them.
 */
#include <gtest/gtest.h>

#include <string>

#include "input/mouse.h"
#include "support/golden.h"
#include "support/program_fixture.h"
#include "support/scripts.h"

namespace kd {
namespace {

using Zoom = test::ProgramTest;

TEST_F(Zoom, DragOverTheWholeDiagramKeepsTheValues) {
  // At resolution 300 the diagram covers columns 110 to 410 and rows 220 to 400. Both directions
  // must give the same ranges, so the corners are sorted rather than taken as start and end.
  for (const char* drag : {"move 110 400\npress left\nmove 410 220\nrelease left\n",
                           "move 410 220\npress left\nmove 110 400\nrelease left\n"}) {
    EXPECT_EQ(run_program(test::computed({.start = "2.5", .end = "4", .resolution = "300"}) + drag),
              -1);
    EXPECT_EQ(b.ZStartwert, 2.5f) << drag;
    EXPECT_EQ(b.ZEndwert, 4.0f) << drag;
    EXPECT_EQ(b.Zyunten, 0.001f) << drag;
    EXPECT_EQ(b.Zyoben, 1.0f) << drag;
    // The texts are rewritten from the floats even though the values stay the same: "2.5" was
    // typed, and six decimals come back.
    EXPECT_STREQ(b.Startwert, "2.500000");
    EXPECT_STREQ(b.Endwert, "4.000000");
    EXPECT_STREQ(b.yunten, "0.001000");
    EXPECT_STREQ(b.yoben, "1.000000");
    EXPECT_EQ(count(300, 8, 360, 22, 5), 0);  // the "Zoomen" label is gone
    EXPECT_GT(count(516, 51, 612, 63, 1), 0);
  }
}

TEST_F(Zoom, EndCornerIsTheLastPositionWhileTheButtonWasDown) {
  // The position reported with the release is not used.
  EXPECT_EQ(run_program(test::computed() +
                        "move 10 400\npress left\nmove 260 250\nmove 510 100\nrelease left\n"
                        "move 500 390\n"),
            -1);
  EXPECT_EQ(b.ZStartwert, 2.8f);
  // Column 510 is the right edge, so the end stays 4. Had column 500 been taken, it would be 2.8 +
  // 490 / 500 * 1.2 = 3.976.
  EXPECT_STREQ(b.Endwert, "4.000000");
  EXPECT_STREQ(b.yoben, "1.000000");
}

TEST_F(Zoom, ZoomsIntoTheRegionDragged) {
  EXPECT_EQ(
      run_program(test::computed() + "move 260 250\npress left\nmove 385 175\nrelease left\n"), -1);
  // Column 260 is 250 of 500 steps from the left edge at 10, so r = 2.8 + 0.5 * 1.2 = 3.4. Row 250
  // is 150 of 300 steps above the bottom row 400, so y = 0.001 + 0.5 * 0.999 = 0.5005.
  EXPECT_STREQ(b.Startwert, "3.400000");
  EXPECT_STREQ(b.Endwert, "3.700000");
  EXPECT_STREQ(b.yunten, "0.500500");
  EXPECT_STREQ(b.yoben, "0.750249");
  EXPECT_GT(b.ZEndwert, b.ZStartwert);
  EXPECT_GT(b.Zyoben, b.Zyunten);
}

TEST_F(Zoom, NoDragWhenRightIsAlreadyDown) {
  EXPECT_EQ(run_program(test::computed() +
                        "move 200 300\npress right\npress left\nmove 300 250\nrelease left\n"
                        "release right\n"),
            -1);
  // The texts are still as typed, which proves that no zoom took place; a zoom would have left six
  // decimals.
  EXPECT_STREQ(b.Startwert, "2.8");
  EXPECT_STREQ(b.Endwert, "4");
}

// A range of zero width could not be computed, so such a drag leaves floats and texts alone. The
// "Zoomen" label still has to disappear.
TEST_F(Zoom, DragInOneColumnOrRowChangesNothing) {
  for (const char* drag : {"move 200 300\npress left\nrelease left\n",
                           "move 200 300\npress left\nmove 200 150\nrelease left\n",
                           "move 200 300\npress left\nmove 400 300\nrelease left\n"}) {
    EXPECT_EQ(run_program(test::computed() + drag), -1);
    EXPECT_STREQ(b.Startwert, "2.8") << drag;
    EXPECT_STREQ(b.yunten, "0.001") << drag;
    EXPECT_EQ(b.ZStartwert, 2.8f) << drag;
    EXPECT_EQ(b.Zyoben, 1.0f) << drag;
    EXPECT_EQ(count(300, 8, 360, 22, 5), 0) << drag;
  }
}

TEST_F(Zoom, ReadoutOnlyOnAReportedChangeAndOnlyAfterBerechnen) {
  // The pointer rests where it was: no change is reported, no readout.
  EXPECT_EQ(run_program(test::computed() + "wait 6\n"), -1);
  EXPECT_EQ(count(23, 8, 230, 22, 14), 0);
  EXPECT_EQ(run_program(test::computed() + "move 260 250\n"), -1);
  EXPECT_STREQ(b.xA, "3.400000");
  EXPECT_GT(count(23, 8, 230, 22, 14), 0);
  // After the help page, moving over the old diagram shows nothing.
  EXPECT_EQ(run_program(test::computed() + "key Tab\nkey Return\nmove 40 390\n"), -1);
  EXPECT_EQ(b.xA[0], 0);
  // Outside the diagram area nothing either: one row above the top, one column right.
  EXPECT_EQ(run_program(test::computed() + "move 260 99\nmove 511 250\n"), -1);
  EXPECT_EQ(b.xA[0], 0);
}

TEST_F(Zoom, DragOffTheDiagramGivesValuesBeyondTheRange) {
  EXPECT_EQ(run_program(test::computed({.start = "1", .end = "4", .resolution = "100"}) +
                        "move 250 380\npress left\nmove 0 479\nrelease left\n"),
            -1);
  // At resolution 100 the diagram spans columns 210 to 310, so column 0 gives 1 - 210 / 100 * 3 =
  // -5.3. Row 479 lies below the bottom row 400 and takes y under zero as well.
  EXPECT_LT(b.ZStartwert, 0.0f);
  EXPECT_LT(b.Zyunten, 0.0f);
  EXPECT_EQ(b.Startwert[0], '-');
  // The next computation ends and draws nothing outside the diagram area.
  EXPECT_EQ(
      run_program(test::computed({.start = "1", .end = "4", .resolution = "100"}) +
                  "move 250 380\npress left\nmove 0 479\nrelease left\n" + test::click_button(3)),
      -1);
  // Counts colour 4 to the right of the diagram, less what lies in two boxes of the panel. Any
  // remainder would be diagram pixels drawn too far right.
  EXPECT_EQ(
      count(511, 0, 639, 479, 4) - count(515, 230, 613, 244, 4) - count(515, 210, 613, 224, 4), 0);
}

TEST_F(Zoom, ThePeriodThreeWindowEnlarged) {
  // r 3.82 to 3.86 lies in columns 435 to 452 at 2.8..4, resolution 500.
  EXPECT_EQ(
      run_program(test::computed() + "move 435 400\npress left\nmove 452 100\nrelease left\n" +
                  test::click_button(1) + "type 500\nkey Return\ntype 2\nkey Return\n" +
                  test::click_button(3)),
      -1);
  EXPECT_STREQ(b.Startwert, "3.819999");
  EXPECT_STREQ(b.Endwert, "3.860800");
  EXPECT_TRUE(test::matches_golden(m().fb, "zoom_period3"));
}

}  // namespace
}  // namespace kd
