#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "diagram/berechnung.h"
#include "diagram/orbit.h"
#include "gfx/graphics.h"
#include "hwy/targets.h"
#include "record/beschreibung.h"
#include "record/seed_steps.h"
#include "support/screen_fixture.h"

namespace kd {
namespace {

bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Runs the check on every instruction set this CPU has and we compiled.
template <typename F>
void on_every_target(F&& check) {
  for (std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    SCOPED_TRACE(hwy::TargetName(target));
    check();
  }
  hwy::SetSupportedTargetsForTest(0);
}

TEST(FastKernel, SingleStepsMatchTheReferenceBitForBit) {
  on_every_target([] {
    std::mt19937_64 rng(20261222);
    std::uniform_real_distribution<double> rs(0.0, 4.5), xs(-0.5, 1.5), unit(0.0, 1.0);
    const std::size_t n = 1000;
    std::vector<double> x(n), fast(n);
    // 10^7 steps in all: random r, x spread over (-0.5, 1.5) and packed in (0, 1).
    for (int block = 0; block < 10000; ++block) {
      const double r = rs(rng);
      for (std::size_t i = 0; i < n; ++i) x[i] = (i & 1) != 0 ? xs(rng) : unit(rng);
      orbit_fast_steps(r, x.data(), fast.data(), n, 1);
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(same(fast[i], orbit_reference_step(r, x[i])))
            << "r=" << r << " x=" << x[i] << " fast=" << fast[i];
      }
    }
  });
}

TEST(FastKernel, EdgeValuesMatchTheReference) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const std::vector<double> rs = {1.0,
                                  3.0,
                                  4.0,
                                  0.0,
                                  -0.0,
                                  -1.5,
                                  -2.0,
                                  -2.5,
                                  4.5,
                                  1e-300,
                                  1e300,
                                  1e308,
                                  inf,
                                  -inf,
                                  nan,
                                  tiny,
                                  0x1p-890,
                                  0x1p1000,
                                  std::nextafter(4.0, 5.0),
                                  3.5699456};
  const std::vector<double> xs = {0.0,
                                  -0.0,
                                  1.0,
                                  std::nextafter(1.0, 0.0),
                                  std::nextafter(1.0, 2.0),
                                  0x1p-11,
                                  std::nextafter(0x1p-11, 0.0),
                                  0x1p-12,
                                  1e-300,
                                  tiny,
                                  0.5,
                                  0.25,
                                  0.001,
                                  0.999999999,
                                  -0.5,
                                  2.0,
                                  1e300,
                                  -1e300,
                                  inf,
                                  -inf,
                                  nan};
  on_every_target([&] {
    for (double r : rs) {
      std::vector<double> fast(xs.size());
      for (int steps : {1, 2, 601}) {
        orbit_fast_steps(r, xs.data(), fast.data(), xs.size(), steps);
        for (std::size_t i = 0; i < xs.size(); ++i) {
          double ref = xs[i];
          for (int a = 0; a < steps; ++a) ref = orbit_reference_step(r, ref);
          EXPECT_TRUE(same(fast[i], ref)) << "r=" << r << " x=" << xs[i] << " steps=" << steps;
        }
      }
    }
  });
}

TEST(FastKernel, WholeOrbitsOfTheDiagramsSeeds) {
  std::vector<double> seeds;
  for (double xa = 0.001; xa <= 1.0; xa += 0.0025) seeds.push_back(xa);
  std::vector<double> fast(seeds.size()), ref(seeds.size());
  on_every_target([&] {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> rs(2.8, 4.0);
    for (int c = 0; c < 12; ++c) {
      const double r = c < 2 ? (c == 0 ? 4.0 : 1.0) : rs(rng);
      orbit_fast_kernel(r, seeds.data(), fast.data(), seeds.size());
      orbit_reference_kernel(r, seeds.data(), ref.data(), seeds.size());
      for (std::size_t i = 0; i < seeds.size(); ++i) {
        ASSERT_TRUE(same(fast[i], ref[i])) << "r=" << r << " seed=" << seeds[i];
      }
    }
  });
}

struct DiagramCase {
  float start, end;
  std::int16_t res;
  int level;
  float lower, upper;
};

class WholeDiagrams : public test::ScreenTest {};

TEST_F(WholeDiagrams, ProductionAndReferenceDrawTheSamePixels) {
  const DiagramCase cases[] = {
      {2.8f, 4.0f, 500, 1, 0.001f, 1.0f},   {1.0f, 4.0f, 300, 1, 0.001f, 1.0f},
      {3.82f, 3.86f, 200, 2, 0.001f, 1.0f}, {3.5f, 3.6f, 100, 3, 0.3f, 0.4f},
      {3.0f, 3.0f, 100, 4, 0.001f, 1.0f},   {3.9f, 3.9f, 100, 4, 0.5f, 0.5001f},
      {-2.5f, 0.5f, 100, 1, -3.0f, 3.0f},   {3.9f, 4.6f, 100, 1, 0.001f, 1.0f},
  };
  for (const DiagramCase& c : cases) {
    Beschreibung b{};
    b.ZStartwert = c.start;
    b.ZEndwert = c.end;
    b.ZAufloesung = c.res;
    b.gen = seed_step(c.level);
    b.Zyunten = c.lower;
    b.Zyoben = c.upper;
    gfx::setvideomode(gfx::kVres16Color);
    Berechnung(b, orbit_reference_kernel);
    platform::Framebuffer reference = m().fb;
    for (unsigned threads : {1u, 3u, 0u}) {
      gfx::setvideomode(gfx::kVres16Color);
      Berechnung(b, DiagramOptions{orbit_fast_kernel, threads});
      EXPECT_EQ(std::memcmp(reference.data(), m().fb.data(), 640 * 480), 0)
          << c.start << ".." << c.end << " level " << c.level << " threads " << threads;
    }
  }
}

}  // namespace
}  // namespace kd
