/*
 * Checks the diagram drawing from outside: a test fills a parameter record, runs Berechnung, then
 * looks at the pixels on the screen or at the seeds the kernel was handed. Fake kernels with known
 * results replace the orbit computation where only geometry or seeds matter. They share globals
 * with the tests, so a test must set or clear those before it calls Berechnung. Other tests run
 * the real kernels, on odd parameters, with several threads and against a stored picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "diagram/berechnung.h"
#include "diagram/orbit.h"
#include "gfx/graphics.h"
#include "input/mouse.h"
#include "machine/machine.h"
#include "record/beschreibung.h"
#include "support/golden.h"
#include "support/record_builder.h"
#include "support/screen_fixture.h"

namespace kd {
namespace {

using test::diagram_record;

// Fake kernels: fast and with a known answer, for geometry and seed tests.
double g_constant = 0.5;
// Holds one running total, not an entry per column: counting_kernel adds an entry only when the
// vector is empty. The total is a column's count only for a record with a single column, and it
// must be cleared before each run.
std::vector<std::size_t> g_seeds_per_column;
bool g_pointer_was_visible = false;

// Every orbit ends on the same value, so a column gets red in one row at most and the picture
// shows the mapping alone.
void constant_kernel(double, const double*, double* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = g_constant;
}

// Sums n over its calls, so the total does not depend on how the seeds are split into batches. The
// pointer flag is only raised here; a test has to lower it first.
void counting_kernel(double, const double*, double* out, std::size_t n) {
  if (platform::machine().mouse.pointer_visible()) g_pointer_was_visible = true;
  if (g_seeds_per_column.empty()) g_seeds_per_column.push_back(0);
  g_seeds_per_column.back() += n;
  for (std::size_t i = 0; i < n; ++i) out[i] = 2.0;  // never plotted
}

// Both helpers scan the whole screen, so stray red outside the diagram shows up too. Their lists
// rise without duplicates: front and back are the outermost columns or rows.
class Diagram : public test::ScreenTest {
 protected:
  Diagram() { use_script(""); }
  // Columns that hold at least one red pixel.
  std::vector<int> red_columns() const {
    std::vector<int> cols;
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (count(x, 0, x, 479, 4) > 0) cols.push_back(x);
    }
    return cols;
  }
  std::vector<int> red_rows() const {
    std::vector<int> rows;
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      if (count(0, y, 639, y, 4) > 0) rows.push_back(y);
    }
    return rows;
  }
};

// first and last are the outermost red columns, both included. The left one is 260 less half the
// resolution: 500 gives 10, 100 gives 210.
struct SpanCase {
  float start, end;
  std::int16_t res;
  int first, last;
};

TEST_F(Diagram, ColumnsFollowTheResolutionAndTheAccumulatedR) {
  const SpanCase cases[] = {
      {1.0f, 4.0f, 500, 10, 510},  // 501 columns, the last on the frame's edge
      {2.8f, 4.0f, 500, 10, 509},  // r passes 4 by a few ulps: 500 columns
      {2.8f, 4.0f, 333, 94, 427},  // half of 333 is taken as 166
      {3.5f, 4.0f, 100, 210, 310},
  };
  for (const SpanCase& c : cases) {
    gfx::setvideomode(gfx::kVres16Color);
    Beschreibung b = diagram_record(c.start, c.end, c.res, 1);
    g_constant = 0.5;
    Berechnung(b, constant_kernel);
    std::vector<int> cols = red_columns();
    ASSERT_FALSE(cols.empty());
    EXPECT_EQ(cols.front(), c.first) << c.start << ".." << c.end << " at " << c.res;
    EXPECT_EQ(cols.back(), c.last) << c.start << ".." << c.end << " at " << c.res;
    // The size equals the span only if no column in between was left without red.
    EXPECT_EQ(cols.size(), static_cast<std::size_t>(c.last - c.first + 1));
  }
}

TEST_F(Diagram, TheRealOrbitsFillEveryColumn) {
  Beschreibung b = diagram_record(1.0f, 4.0f, 500, 1);
  Berechnung(b);
  std::vector<int> cols = red_columns();
  ASSERT_EQ(cols.size(), 501u);
  EXPECT_EQ(cols.front(), 10);
  EXPECT_EQ(cols.back(), 510);
  for (int x = 10; x <= 510; ++x) EXPECT_LE(count(x, 0, x, 479, 4), 20) << x;
  std::vector<int> rows = red_rows();
  EXPECT_GE(rows.front(), 100);
  EXPECT_LE(rows.back(), 400);
}

// The height is 0.6 times the resolution: 500 gives 300 and top row 100, 100 gives 60 and row 340,
// 333 gives 199.8 and row 200.
TEST_F(Diagram, RowsSpanSixTenthsOfTheResolutionAboveRow400) {
  struct Case {
    std::int16_t res;
    int top;
  } cases[] = {{500, 100}, {100, 340}, {333, 200}};
  for (const Case& c : cases) {
    for (double v : {double{0.001f}, 1.0}) {
      gfx::setvideomode(gfx::kVres16Color);
      Beschreibung b = diagram_record(3.5f, 4.0f, c.res, 1);
      g_constant = v;
      Berechnung(b, constant_kernel);
      std::vector<int> rows = red_rows();
      ASSERT_EQ(rows.size(), 1u) << v;
      EXPECT_EQ(rows[0], v == 1.0 ? c.top : 400) << c.res;
    }
  }
}

// The comparison has to be made in double: as floats, 0.001 would round onto the lower bound and
// the next double above 1 would round to 1, and both would be plotted. NaN fails every comparison,
// so the check must ask whether a value is inside; asking whether it is outside would let NaN
// through.
TEST_F(Diagram, BoundsAreIncludedAndNothingBeyondIsPlotted) {
  const double lower = 0.001f;  // the float, widened
  struct Case {
    double value;
    bool plotted;
  } cases[] = {
      {lower, true},
      {1.0, true},
      {0.001, false},  // the double 0.001 lies just below the float bound
      {std::nextafter(1.0, 2.0), false},
      {-0.5, false},
      {std::numeric_limits<double>::quiet_NaN(), false},
      {-std::numeric_limits<double>::infinity(), false},
  };
  for (const Case& c : cases) {
    gfx::setvideomode(gfx::kVres16Color);
    Beschreibung b = diagram_record(2.8f, 4.0f, 500, 1);
    g_constant = c.value;
    Berechnung(b, constant_kernel);
    EXPECT_EQ(count(0, 0, 639, 479, 4) > 0, c.plotted) << c.value;
  }
}

// Seeds start at 0.001 and grow by gen up to 1. Step 0.05 ends at 0.951 after 20 seeds. Level 3
// gives 999, not 1000, because 0.001 as a float is slightly too large and the thousandth seed
// lands just above 1. The float of 0.0001 is slightly too small, so level 4 keeps its 9991st seed.
TEST_F(Diagram, EachLevelGivesItsNumberOfSeeds) {
  const std::size_t expected[] = {20, 400, 999, 9991};
  for (int level = 1; level <= 4; ++level) {
    g_seeds_per_column.clear();
    Beschreibung b = diagram_record(3.0f, 3.0f, 100, level);  // one column
    Berechnung(b, counting_kernel);
    ASSERT_EQ(g_seeds_per_column.size(), 1u);
    EXPECT_EQ(g_seeds_per_column[0], expected[level - 1]) << "level " << level;
  }
}

// Steps finer than level 4 give more seeds than are kept for all columns;
// the rest are made anew for each column. Every seed from 0.001 to 1 is
// handed over once, in order, and workers plot the same pixels as one thread.
std::vector<double> g_seeds;

void seed_recording_kernel(double, const double* seeds, double* out, std::size_t n) {
  g_seeds.insert(g_seeds.end(), seeds, seeds + n);
  for (std::size_t i = 0; i < n; ++i) out[i] = 2.0;  // never plotted
}

TEST_F(Diagram, SeedStepsFinerThanTheLevelsReachEverySeedOnce) {
  Beschreibung b = diagram_record(3.5f, 3.5f, 100, 4);  // one column
  b.gen = 1e-5f;
  g_seeds.clear();
  Berechnung(b, seed_recording_kernel);
  ASSERT_GT(g_seeds.size(), 99000u);
  ASSERT_LT(g_seeds.size(), 101000u);
  EXPECT_EQ(g_seeds.front(), 0.001);
  EXPECT_LE(g_seeds.back(), 1.0);
  EXPECT_GT(g_seeds.back() + 1e-5, 1.0);
  for (std::size_t i = 1; i < g_seeds.size(); ++i) {
    ASSERT_GT(g_seeds[i], g_seeds[i - 1]) << "seed " << i;
    ASSERT_NEAR(g_seeds[i] - g_seeds[i - 1], 1e-5, 1e-9) << "seed " << i;
  }

  Berechnung(b, DiagramOptions{orbit_fast_kernel, 1});
  const std::size_t size = std::size_t{platform::kScreenWidth} * platform::kScreenHeight;
  // Copied now, because the next run draws into the same frame buffer.
  const std::vector<std::uint8_t> one_thread(m().fb.data(), m().fb.data() + size);
  EXPECT_FALSE(red_rows().empty());
  Berechnung(b, DiagramOptions{orbit_fast_kernel, 4});
  EXPECT_TRUE(std::equal(one_thread.begin(), one_thread.end(), m().fb.data()));
}

TEST_F(Diagram, FrameIsWhiteInsideDarkGreyOutsideAndThePointerHidden) {
  SetZgrSicht(1);  // as the menu leaves it
  // Colour 9 marks what the drawing must leave alone: the pixels just outside the frame still hold
  // it afterwards.
  gfx::setcolor(9);
  gfx::rectangle(gfx::kGFillInterior, 0, 0, 639, 479);
  g_pointer_was_visible = false;
  Beschreibung b = diagram_record(2.8f, 2.9f, 100, 1);
  Berechnung(b, counting_kernel);
  EXPECT_FALSE(g_pointer_was_visible);
  EXPECT_TRUE(m().mouse.pointer_visible());
  // White reaches down to row 479, so the frame has left, top and right edges but no bottom one.
  EXPECT_EQ(count(2, 1, 509, 479, 15), 508 * 479);
  EXPECT_EQ(count(1, 0, 510, 0, 8), 510);
  EXPECT_EQ(count(1, 0, 1, 479, 8), 480);
  EXPECT_EQ(count(510, 0, 510, 479, 8), 480);
  EXPECT_EQ(px(0, 0), 9);
  EXPECT_EQ(px(511, 0), 9);
  EXPECT_EQ(gfx::getcolor(), 4);
}

struct Degenerate {
  const char* what;
  Beschreibung b;
  int red_columns;  // -1: any number
};

// Getting back from Berechnung at all is part of the test: with a seed step of 0 or less, or an
// infinite end, a loop that adds until it passes the end would not finish.
TEST_F(Diagram, DegenerateParametersEndAndDrawWhatWasDecided) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Beschreibung gen_zero = diagram_record(2.8f, 4.0f, 500, 0);
  Beschreibung gen_negative = diagram_record(2.8f, 4.0f, 500, 1);
  gen_negative.gen = -0.05f;
  Beschreibung gen_nan = diagram_record(2.8f, 4.0f, 500, 1);
  gen_nan.gen = nan;
  const Degenerate cases[] = {
      {"equal y bounds", diagram_record(2.8f, 4.0f, 500, 1, 0.5f, 0.5f), 0},
      {"reversed y bounds", diagram_record(2.8f, 4.0f, 500, 1, 0.9f, 0.1f), 0},
      {"equal start and end", diagram_record(3.2f, 3.2f, 500, 1), 1},
      {"start above end", diagram_record(4.0f, 2.8f, 500, 1), 0},
      {"seed step 0", gen_zero, 0},
      {"negative seed step", gen_negative, 0},
      {"seed step NaN", gen_nan, -1},
      {"orbits escape above 4", diagram_record(4.5f, 6.0f, 500, 1), 0},
      {"orbits escape below -2", diagram_record(-4.0f, -2.5f, 500, 1), 0},
      {"infinite end", diagram_record(2.8f, inf, 500, 1), -1},
      {"infinite interval", diagram_record(-inf, inf, 500, 1), -1},
      {"NaN start", diagram_record(nan, 4.0f, 500, 1), 0},
      {"infinite y bounds", diagram_record(2.8f, 4.0f, 500, 1, -inf, inf), -1},
      {"y range beyond 16 bits", diagram_record(3.5f, 3.6f, 500, 1, 0.5f, 0.5001f), -1},
      {"resolution 0", diagram_record(2.8f, 4.0f, 0, 1), -1},
      {"negative resolution", diagram_record(2.8f, 4.0f, -500, 1), -1},
      {"widest resolution", diagram_record(2.8f, 2.80001f, 32767, 1), -1},
      {"huge bounds", diagram_record(2.8f, 4.0f, 500, 1, -3e38f, 3e38f), -1},
  };
  for (const Degenerate& c : cases) {
    gfx::setvideomode(gfx::kVres16Color);
    Beschreibung b = c.b;
    Berechnung(b);
    if (c.red_columns >= 0) {
      EXPECT_EQ(static_cast<int>(red_columns().size()), c.red_columns) << c.what;
    }
    // Whatever happened, the frame is intact and nothing lies outside it.
    EXPECT_EQ(count(511, 0, 639, 479, 4), 0) << c.what;
    EXPECT_EQ(px(1, 0), 8) << c.what;
  }
}

TEST_F(Diagram, NarrowRangeRowsStayInsideTheDiagram) {
  // Heights of about 1.5 million rows, which a 16-bit row cannot hold.
  Beschreibung b = diagram_record(3.5f, 3.6f, 500, 1, 0.5f, 0.5001f);
  // 300 rows for a range of 0.0001 make 3 million rows per unit, and 0.5 of that is the 1.5
  // million.
  for (double v : {double{0.5f}, 0.50005, double{0.5001f}}) {
    gfx::setvideomode(gfx::kVres16Color);
    g_constant = v;
    Berechnung(b, constant_kernel);
    std::vector<int> rows = red_rows();
    ASSERT_EQ(rows.size(), 1u) << v;
    // The top is nominally row 100; 99 allows one row of rounding at this scale.
    EXPECT_GE(rows[0], 99) << v;
    EXPECT_LE(rows[0], 400) << v;
    if (v == double{0.5f}) {
      EXPECT_EQ(rows[0], 400);
    }
  }
}

// Compares the whole screen, drawn with the real kernel. The stored picture's name repeats start,
// end, resolution and level, so a changed record needs its own picture.
TEST_F(Diagram, TheCascadeIntoChaosMatchesItsGoldenScreen) {
  Beschreibung b = diagram_record(2.8f, 4.0f, 500, 2);
  Berechnung(b);
  EXPECT_TRUE(test::matches_golden(m().fb, "diagram_2.8_4_500_level2"));
}

}  // namespace
}  // namespace kd
