/*
 * Compares posters from compute_poster with the diagram Berechnung draws on the screen, and checks
 * the poster's size, progress reports and refused widths. The screen is the reference: the same
 * record is drawn there at the poster's resolution, then both are read point by point, colour 4
 * counting as a set point. A poster wider than the screen allows is compared with another poster
 * instead.
 */
#include "diagram/poster.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "diagram/berechnung.h"
#include "gfx/graphics.h"
#include "machine/machine.h"
#include "support/record_builder.h"
#include "support/screen_fixture.h"

namespace kd {
namespace {

using test::diagram_record;

struct PosterCase {
  const char* what;
  Beschreibung record;
  int width;    // the poster's resolution, drawn on the screen too
  int columns;  // 0: the resolution or one more
};

class PosterTest : public test::ScreenTest {
 protected:
  PosterTest() { use_script(""); }
};

// Up to resolution 500 the screen shows the whole poster: the poster must be
// the screen's diagram area, point for point, and white elsewhere.
TEST_F(PosterTest, EqualsTheScreensDiagramAtItsResolution) {
  const PosterCase cases[] = {
      {"the classic picture", diagram_record(2.8f, 4.0f, 500, 2), 500, 500},
      {"r 1 to 4, the last column on r = 4", diagram_record(1.0f, 4.0f, 300, 2), 500, 501},
      {"an odd width", diagram_record(2.8f, 4.0f, 500, 2), 333, 0},
      {"the narrowest", diagram_record(3.0f, 4.0f, 500, 1), 100, 0},
      {"a zoom into the period-3 window", diagram_record(3.8205f, 3.8604f, 500, 2, 0.126f, 0.9781f),
       417, 0},
      {"a narrow y range", diagram_record(3.7f, 4.0f, 500, 2, 0.5f, 0.505f), 251, 0},
  };
  for (const PosterCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Berechnung takes the resolution from the record, so the copy gets the poster's width; the
    // second case's own 300 would not match a poster of 500.
    Beschreibung screen = c.record;
    screen.ZAufloesung = static_cast<std::int16_t>(c.width);
    gfx::setvideomode(gfx::kVres16Color);
    Berechnung(screen);
    // Any other record field stays: the poster takes only the resolution.
    const Poster p = compute_poster(c.record, c.width, DiagramOptions{}, [](auto, auto) {});
    if (c.columns != 0) {
      ASSERT_EQ(p.width, c.columns);
    }
    ASSERT_TRUE(p.width == c.width || p.width == c.width + 1) << p.width;
    ASSERT_EQ(p.height, 3 * c.width / 5 + 1);
    // The diagram is centred on column 260 and ends at row 400. Width 333 gives 999 / 5 + 1 = 200
    // rows, so it starts at column 260 - 166 = 94 and row 400 - 199 = 201.
    const int x1 = 260 - c.width / 2;
    const int top = 400 - (p.height - 1);
    // No column of the screen's diagram beyond the poster's.
    for (int y = 0; y < platform::kScreenHeight; ++y) ASSERT_NE(m().fb.row(y)[x1 + p.width], 4);
    long points = 0, differ = 0;
    for (int x = 0; x < p.width; ++x) {
      for (int y = 0; y < p.height; ++y) {
        const bool red = m().fb.row(top + y)[x1 + x] == 4;
        points += p.point(x, y);
        differ += red != p.point(x, y);
      }
    }
    EXPECT_EQ(differ, 0);
    // Two blank pictures would agree as well, so the poster must also hold points.
    EXPECT_GT(points, 100);
  }
}

TEST_F(PosterTest, OneWorkerDrawsWhatAllDo) {
  const Beschreibung b = diagram_record(3.4f, 4.0f, 500, 1);
  const Poster all = compute_poster(b, 777, DiagramOptions{}, [](auto, auto) {});
  const Poster one =
      compute_poster(b, 777, DiagramOptions{orbit_fast_kernel, 1}, [](auto, auto) {});
  // Both posters are read with the same indexes, so unequal widths must stop the test before the
  // loop.
  ASSERT_EQ(all.width, one.width);
  for (int x = 0; x < all.width; ++x) {
    for (int y = 0; y < all.height; ++y)
      ASSERT_EQ(all.point(x, y), one.point(x, y)) << x << " " << y;
  }
}

TEST_F(PosterTest, ReportsEachColumnAndRefusesWidthsOutOfRange) {
  std::size_t last = 0, total = 0;
  const Poster p = compute_poster(diagram_record(2.8f, 4.0f, 500, 1), 100, DiagramOptions{},
                                  [&](std::size_t done, std::size_t all) {
                                    // The count may repeat but must not fall back; it ends at the
                                    // poster's columns, which can be one more than the width asked
                                    // for.
                                    EXPECT_GE(done, last);
                                    last = done;
                                    total = all;
                                  });
  EXPECT_EQ(last, static_cast<std::size_t>(p.width));
  EXPECT_EQ(total, static_cast<std::size_t>(p.width));
  for (int w : {99, 16385, 0, -5}) {
    EXPECT_THROW(
        compute_poster(diagram_record(2.8f, 4.0f, 500, 1), w, DiagramOptions{}, [](auto, auto) {}),
        std::invalid_argument)
        << w;
  }
}

// Both y limits are 0.5: this is no error, and the r range still gives 201 columns for width 200.
TEST_F(PosterTest, AnEmptyYRangeGivesAWhitePosterOfTheColumns) {
  const Poster p = compute_poster(diagram_record(2.8f, 4.0f, 500, 1, 0.5f, 0.5f), 200,
                                  DiagramOptions{}, [](auto, auto) {});
  EXPECT_EQ(p.width, 201);
  for (int x = 0; x < p.width; ++x) {
    for (int y = 0; y < p.height; ++y) ASSERT_FALSE(p.point(x, y));
  }
}

}  // namespace
}  // namespace kd
