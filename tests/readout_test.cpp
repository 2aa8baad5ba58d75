/*
 * Checks that a pointer position on the diagram turns back into the r and y values shown in the
 * bar. The position goes in through the global ev, the ranges and the resolution through the
 * record, and the texts come back in xA and yA.
 */
#include <gtest/gtest.h>

#include "diagram/koordinaten.h"
#include "input/mouse.h"
#include "support/program_fixture.h"

namespace kd {
namespace {

using Readout = test::ProgramTest;

struct ReadoutCase {
  float start, end;
  short res;
  float lower, upper;
  short x, y;
  const char* xtext;
  const char* ytext;
};

TEST_F(Readout, PointerPositionsMapBackToRAndY) {
  // At resolution 500 the left edge is x = 10, so x = 260 gives 2.8 + 250 * 1.2 / 500 = 3.4. The
  // expected texts are cut after six decimals, not rounded: 2.8f lies just below 2.8 and reads
  // 2.799999.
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
    ev = EVENT{c.x, c.y, 0};
    xyLeiste(b);
    Koordinaten(b);
    EXPECT_STREQ(b.xA, c.xtext) << c.x << "," << c.y;
    EXPECT_STREQ(b.yA, c.ytext) << c.x << "," << c.y;
    EXPECT_GT(count(23, 8, 100, 22, 14), 0);  // both values in yellow in the bar
    EXPECT_GT(count(123, 8, 230, 22, 14), 0);
  }
}

}  // namespace
}  // namespace kd
