/*
 * Checks how pointer positions on the diagram turn into r and y values, and how dragging with the
 * left button zooms into a region. The readout tests set the range in b and the pointer in ev,
 * then call the drawing functions directly. The zoom tests instead hand run_program a text script,
 * in which computed supplies the keys up to a finished diagram and the test appends its mouse
 * actions. Results are read back from b, as numbers and as texts, and from pixel counts by colour.
 */
#include <gtest/gtest.h>

#include <string>

#include "diagram/koordinaten.h"
#include "input/mouse.h"
#include "support/golden.h"
#include "support/program_fixture.h"

namespace kd {
namespace {

using Readout = test::ProgramTest;

struct ReadoutCase {
  float start, end;
  // Sets the diagram's size as well as its step: res columns centred on 260 and 0.6 * res rows up
  // from row 400. So 500 spans columns 10 to 510 and rows 100 to 400, while 100 spans 210 to 310
  // and 340 to 400.
  short res;
  float lower, upper;
  short x, y;
  const char* xtext;
  const char* ytext;
};

// With 500 columns over 2.8 to 4, column 260 gives 2.8 + 250 * 0.0024 = 3.4, and row 250 gives
// 0.001 + 150 * 0.999 / 300 = 0.5005. The texts cut digits off instead of rounding: 2.8f is
// slightly below 2.8 and reads 2.799999.
TEST_F(Readout, PointerPositionsMapBackToRAndY) {
  const ReadoutCase cases[] = {
      {2.8f, 4.0f, 500, 0.001f, 1.0f, 10, 400, "2.799999", "0.001000"},
      {2.8f, 4.0f, 500, 0.001f, 1.0f, 260, 250, "3.400000", "0.500500"},
      {2.8f, 4.0f, 500, 0.001f, 1.0f, 510, 100, "4.000000", "1.000000"},
      {1.0f, 4.0f, 500, 0.001f, 1.0f, 260, 250, "2.500000", "0.500500"},
      {3.5f, 4.0f, 100, 0.25f, 0.75f, 210, 400, "3.500000", "0.250000"},
      {3.5f, 4.0f, 100, 0.25f, 0.75f, 310, 340, "4.000000", "0.750000"},
      {2.8f, 4.0f, 333, 0.001f, 1.0f, 94, 200, "2.799999", "1.000999"},
      {2.8f, 4.0f, 500, 0.0f, 1.0f, 10, 400, "2.799999", "0.000000"},
      // Off the diagram during a drag: r = 1 + (0 - 210) * 0.03.
      {1.0f, 4.0f, 100, 0.001f, 1.0f, 0, 479, "-5.299999", "-1.314350"},
  };
  for (const ReadoutCase& c : cases) {
    b.ZStartwert = c.start;
    b.ZEndwert = c.end;
    b.ZAufloesung = c.res;
    b.Zyunten = c.lower;
    b.Zyoben = c.upper;
    // Koordinaten receives only b, so the pointer has to be in ev before the call.
    ev = EVENT{c.x, c.y, 0};
    xyLeiste(b);
    Koordinaten(b);
    EXPECT_STREQ(b.xA, c.xtext) << c.x << "," << c.y;
    EXPECT_STREQ(b.yA, c.ytext) << c.x << "," << c.y;
    EXPECT_GT(count(23, 8, 100, 22, 14), 0);  // both values in yellow in the bar
    EXPECT_GT(count(123, 8, 230, 22, 14), 0);
  }
}

// Title, query (start, end, resolution, level 1), then "Berechnen:" by keys.
std::string computed(const char* start, const char* end, const char* res) {
  return std::string("key Return\ntype ") + start + "\nkey Return\ntype " + end +
         "\nkey Return\ntype " + res + "\nkey Return\ntype 1\nkey Return\n" +
         "key Tab\nkey Tab\nkey Tab\nkey Return\n";
}

using Zoom = test::ProgramTest;

TEST_F(Zoom, DragOverTheWholeDiagramKeepsTheValues) {
  // Resolution 300 puts the corners at columns 110 and 410, rows 400 and 220. The second drag runs
  // backwards, so the corners must be sorted into start and end.
  for (const char* drag : {"move 110 400\npress left\nmove 410 220\nrelease left\n",
                           "move 410 220\npress left\nmove 110 400\nrelease left\n"}) {
    EXPECT_EQ(run_program(computed("2.5", "4", "300") + drag), -1);
    EXPECT_EQ(b.ZStartwert, 2.5f) << drag;
    EXPECT_EQ(b.ZEndwert, 4.0f) << drag;
    EXPECT_EQ(b.Zyunten, 0.001f) << drag;
    EXPECT_EQ(b.Zyoben, 1.0f) << drag;
    // The typed "2.5" has become six decimals, which shows that the zoom took place although the
    // numbers are unchanged.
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
  EXPECT_EQ(run_program(computed("2.8", "4", "500") +
                        "move 10 400\npress left\nmove 260 250\nmove 510 100\nrelease left\n"
                        "move 500 390\n"),
            -1);
  // Had the release position 500, 390 counted, the end would be 2.8 + 490 * 0.0024 = 3.976 and the
  // upper y about 0.034.
  EXPECT_EQ(b.ZStartwert, 2.8f);
  EXPECT_STREQ(b.Endwert, "4.000000");
  EXPECT_STREQ(b.yoben, "1.000000");
}

TEST_F(Zoom, ZoomsIntoTheRegionDragged) {
  EXPECT_EQ(run_program(computed("2.8", "4", "500") +
                        "move 260 250\npress left\nmove 385 175\nrelease left\n"),
            -1);
  EXPECT_STREQ(b.Startwert, "3.400000");
  EXPECT_STREQ(b.Endwert, "3.700000");
  EXPECT_STREQ(b.yunten, "0.500500");
  EXPECT_STREQ(b.yoben, "0.750249");
  EXPECT_GT(b.ZEndwert, b.ZStartwert);
  EXPECT_GT(b.Zyoben, b.Zyunten);
}

TEST_F(Zoom, NoDragWhenRightIsAlreadyDown) {
  EXPECT_EQ(run_program(computed("2.8", "4", "500") +
                        "move 200 300\npress right\npress left\nmove 300 250\nrelease left\n"
                        "release right\n"),
            -1);
  // The text is still as typed; a zoom would have rewritten it with six decimals.
  EXPECT_STREQ(b.Startwert, "2.8");
  EXPECT_STREQ(b.Endwert, "4");
}

// A drag without width or height would make start equal end, or lower equal upper, leaving an
// empty range. The three scripts cover no movement, a vertical line and a horizontal line.
TEST_F(Zoom, DragInOneColumnOrRowChangesNothing) {
  for (const char* drag : {"move 200 300\npress left\nrelease left\n",
                           "move 200 300\npress left\nmove 200 150\nrelease left\n",
                           "move 200 300\npress left\nmove 400 300\nrelease left\n"}) {
    EXPECT_EQ(run_program(computed("2.8", "4", "500") + drag), -1);
    EXPECT_STREQ(b.Startwert, "2.8") << drag;
    EXPECT_STREQ(b.yunten, "0.001") << drag;
    EXPECT_EQ(b.ZStartwert, 2.8f) << drag;
    EXPECT_EQ(b.Zyoben, 1.0f) << drag;
    EXPECT_EQ(count(300, 8, 360, 22, 5), 0) << drag;
  }
}

TEST_F(Zoom, ReadoutOnlyOnAReportedChangeAndOnlyAfterBerechnen) {
  // The pointer rests where it was: no change is reported, no readout.
  EXPECT_EQ(run_program(computed("2.8", "4", "500") + "wait 6\n"), -1);
  EXPECT_EQ(count(23, 8, 230, 22, 14), 0);
  EXPECT_EQ(run_program(computed("2.8", "4", "500") + "move 260 250\n"), -1);
  EXPECT_STREQ(b.xA, "3.400000");
  EXPECT_GT(count(23, 8, 230, 22, 14), 0);
  // After the help page, moving over the old diagram shows nothing.
  EXPECT_EQ(run_program(computed("2.8", "4", "500") + "key Tab\nkey Return\nmove 40 390\n"), -1);
  // The run before this one left 3.400000 here, so the empty text also relies on each run starting
  // with a cleared readout.
  EXPECT_EQ(b.xA[0], 0);
  // Outside the diagram area nothing either: one row above the top, one column right.
  EXPECT_EQ(run_program(computed("2.8", "4", "500") + "move 260 99\nmove 511 250\n"), -1);
  EXPECT_EQ(b.xA[0], 0);
}

// At resolution 100 a column is 0.03 wide, so column 0 gives 1 - 210 * 0.03 = -5.3 and row 479
// gives about -1.314. Both are smaller than the values at the press, so they become the start and
// the lower bound.
TEST_F(Zoom, DragOffTheDiagramGivesValuesBeyondTheRange) {
  EXPECT_EQ(run_program(computed("1", "4", "100") +
                        "move 250 380\npress left\nmove 0 479\nrelease left\n"),
            -1);
  EXPECT_LT(b.ZStartwert, 0.0f);
  EXPECT_LT(b.Zyunten, 0.0f);
  EXPECT_EQ(b.Startwert[0], '-');
  // The next computation ends and draws nothing outside the diagram area.
  EXPECT_EQ(run_program(computed("1", "4", "100") +
                        "move 250 380\npress left\nmove 0 479\nrelease left\nclick 567 357\n"),
            -1);
  // Colour 4 is counted right of the diagram, less two rectangles where it may appear. These do
  // not overlap, so no pixel is subtracted twice.
  EXPECT_EQ(
      count(511, 0, 639, 479, 4) - count(515, 230, 613, 244, 4) - count(515, 210, 613, 224, 4), 0);
}

// Column 435 gives 2.8 + 425 * 0.0024 = 3.82 and column 452 gives 3.8608; rows 400 to 100 keep the
// full y range. Resolution and level are then entered anew before the second computation, whose
// picture is compared.
TEST_F(Zoom, ThePeriodThreeWindowEnlarged) {
  // r 3.82 to 3.86 lies in columns 435 to 452 at 2.8..4, resolution 500.
  EXPECT_EQ(run_program(computed("2.8", "4", "500") +
                        "move 435 400\npress left\nmove 452 100\nrelease left\n"
                        "click 567 307\ntype 500\nkey Return\ntype 2\nkey Return\n"
                        "click 567 357\n"),
            -1);
  EXPECT_STREQ(b.Startwert, "3.819999");
  EXPECT_STREQ(b.Endwert, "3.860800");
  EXPECT_TRUE(test::matches_golden(m().fb, "zoom_period3"));
}

}  // namespace
}  // namespace kd
