#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "diagram/berechnung.h"
#include "diagram/orbit.h"
#include "diagram/rows.h"
#include "gfx/graphics.h"
#include "numeric/bit_cast.h"
#include "numeric/extended.h"
#include "numeric/u128.h"
#include "record/beschreibung.h"
#include "record/seed_steps.h"
#include "support/record_builder.h"
#include "support/screen_fixture.h"
#if !defined(__wasm__)
#include "hwy/targets.h"
#include "support/vector_width.h"
#endif

namespace kd {
namespace {

bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return kd::bit_cast<std::uint64_t>(a) == kd::bit_cast<std::uint64_t>(b);
}

// A count from the environment, so an emulated CPU can run fewer random
// cases; the fixed cases always run in full.
long count_from_env(const char* name, long fallback, long least) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return *end == '\0' && n >= least ? n : fallback;
}

#if !defined(__wasm__)
// Prints each target and the vector width it really has once, so a run on an
// emulated CPU shows what it covered.
void announce(const std::string& where) {
  static std::set<std::string> announced;
  if (announced.insert(where).second) std::printf("[ target   ] %s\n", where.c_str());
}
#endif

// Runs the check on every instruction set this CPU has and we compiled; a
// failure names the target and its vector width.
// WebAssembly has one kernel, chosen when building.
template <typename F>
void on_every_target(F&& check) {
#if defined(__wasm__)
  SCOPED_TRACE(orbit_fast_target());
  check();
#else
  for (std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    const std::string where = test::dispatched_target();
    announce(where);
    SCOPED_TRACE(where);
    check();
  }
  hwy::SetSupportedTargetsForTest(0);
#endif
}

TEST(FastKernel, SingleStepsMatchTheReferenceBitForBit) {
  on_every_target([] {
    std::mt19937_64 rng(20261222);
    std::uniform_real_distribution<double> rs(0.0, 4.5), xs(-0.5, 1.5), unit(0.0, 1.0);
    const std::size_t n = 1000;
    std::vector<double> x(n), fast(n);
    // 10^7 steps unless KD_KERNEL_STEPS says otherwise: random r, x spread
    // over (-0.5, 1.5) and packed in (0, 1).
    const long blocks = count_from_env("KD_KERNEL_STEPS", 10000000, 1000) / 1000;
    for (long block = 0; block < blocks; ++block) {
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

#if !defined(__wasm__)
// The benchmarks and reports name the instruction set from the kernel
// itself: it is the one the dispatcher picked.
TEST(FastKernel, NamesTheInstructionSetItRunsOn) {
  on_every_target([] {
    const std::string name = orbit_fast_target();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(test::dispatched_target().rfind(name + ", ", 0), 0u);
  });
}
#endif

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

// Steps whose exact product r*x*(1 - x), with r*x rounded to 64 bits first,
// lies at or near a midpoint between doubles: the rounding to 64 bits then
// decides the double. With r = R * 2^-30 and x = X * 2^-32 (32-bit R and X,
// x in [0.5, 1)) r*x has at most 64 bits and 1 - x is exact, so the
// product is the integer R * X * (2^32 - X) times 2^-94.
struct BoundaryCase {
  double r, x;
};

enum Distance { kAt, kInside, kHalfUlp, kOutside, kNear, kDoubt, kFar };

// Where the product lies from the midpoint in its double interval, in half
// 64-bit ulps h: at it, within h, exactly h (a tie at 64 bits), within 2h,
// within 4h, within 16h (where the fast kernel starts to doubt), or farther.
Distance distance(numeric::U128 n, bool& above, bool& odd) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  const int bits = high != 0 ? 128 - std::countl_zero(high)
                             : 64 - std::countl_zero(static_cast<std::uint64_t>(n));
  const numeric::U128 ulp = static_cast<numeric::U128>(1) << (bits - 53);
  const numeric::U128 h = static_cast<numeric::U128>(1) << (bits - 65);
  const numeric::U128 rem = n & (ulp - 1);
  above = rem >= ulp / 2;
  odd = ((n >> (bits - 53)) & 1) != 0;
  const numeric::U128 d = above ? rem - ulp / 2 : ulp / 2 - rem;
  if (d == 0) return kAt;
  if (d < h) return kInside;
  if (d == h) return kHalfUlp;
  if (d < 2 * h) return kOutside;
  if (d < 4 * h) return kNear;
  return d < 16 * h ? kDoubt : kFar;
}

constexpr std::size_t kBoundaryCases = 3 * (2 + 5 * 2 * 2);  // kAt has no side

std::vector<BoundaryCase> boundary_cases() {
  std::mt19937_64 rng(64);
  // Three of each distance, side of the midpoint, and parity of the double
  // below it, which a tie rounds to when even: a tie above an even double,
  // or below an odd one, is where rounding once would give the other one.
  int found[kFar][2][2] = {};
  std::vector<BoundaryCase> cases;
  for (int trial = 0; trial < 2000000 && cases.size() < kBoundaryCases; ++trial) {
    // X = u * 2^k; trailing zeros in X and R shorten the product, so that
    // exact midpoints and ties occur.
    const int k = 3 + static_cast<int>(rng() % 19);
    const int b = std::min(32, 2 * k + 3 + static_cast<int>(rng() % 3));
    const std::uint64_t rodd = (rng() & ((1ull << b) - 1)) | (1ull << (b - 1)) | 1;
    const std::uint64_t big_r = rodd << (32 - b);
    const std::uint64_t u = (rng() & ((1ull << (32 - k)) - 1)) | (1ull << (31 - k)) | 1;
    const std::uint64_t big_x = u << k;
    const numeric::U128 n =
        static_cast<numeric::U128>(big_r) * big_x * ((std::uint64_t{1} << 32) - big_x);
    bool above = false, odd = false;
    const Distance dist = distance(n, above, odd);
    if (dist == kFar) continue;
    int& count = found[dist][dist == kAt ? 0 : above][odd];
    if (count == 3) continue;
    ++count;
    cases.push_back(
        {std::ldexp(static_cast<double>(big_r), -30), std::ldexp(static_cast<double>(big_x), -32)});
  }
  return cases;
}

// The significand of a positive double as a 53-bit integer, and its scale.
std::uint64_t significand(double v, int& exponent) {
  const double m = std::frexp(v, &exponent);
  exponent -= 53;
  return static_cast<std::uint64_t>(std::ldexp(m, 53));
}

// r*x just below a power of two, where the double r*x is that power: the
// 64-bit rounding of r*x has the finer grid of the binade below. With
// x < 0.5, 1 - x is not a double, so the product can fall anywhere; these
// are the cases whose product (exact, from r*x rounded to 64 bits) lies
// within 4h of a midpoint.
std::vector<BoundaryCase> power_of_two_cases() {
  std::mt19937_64 rng(2);
  std::uniform_real_distribution<double> small(0.001, 0.5);
  std::vector<BoundaryCase> cases;
  for (int trial = 0; trial < 2000000 && cases.size() < 12; ++trial) {
    const double x = small(rng);
    int ex = 0;
    std::frexp(x, &ex);
    const double power = std::ldexp(1.0, ex + trial % 2);  // r in (1, 2] or (2, 4]
    double r = power / x;
    for (int n = static_cast<int>(rng() % 3); n > 0; --n) r = std::nextafter(r, 0.0);
    if (!(r * x == power && std::fma(r, x, -power) < 0)) continue;
    int er = 0;
    const std::uint64_t mx = significand(x, ex);
    const numeric::U128 rx = static_cast<numeric::U128>(significand(r, er)) * mx;
    // r*x has 105 or 106 bits: round it to 64, ties to even.
    const int shift = (rx >> 105) != 0 ? 42 : 41;
    std::uint64_t a = static_cast<std::uint64_t>(rx >> shift);
    const numeric::U128 rest = rx & ((static_cast<numeric::U128>(1) << shift) - 1);
    const numeric::U128 half = static_cast<numeric::U128>(1) << (shift - 1);
    if (rest > half || (rest == half && (a & 1) != 0)) ++a;  // stays below 2^64: r*x < 2^E
    // 1 - x = (2^-ex - mx) * 2^ex exactly, below 2^63 for x >= 2^-11.
    const std::uint64_t q = (std::uint64_t{1} << -ex) - mx;
    bool above = false, odd = false;
    if (distance(static_cast<numeric::U128>(a) * q, above, odd) < kDoubt) cases.push_back({r, x});
  }
  return cases;
}

// Steps where rounding r*x to 64 bits first moves the product across a
// midpoint between doubles, or to within 4h of one: the kernel multiplies
// the exact r*x, so there only its window keeps it right. With r = R * 2^-39
// or 2^-38 (40-bit R) and x = X * 2^-32, r*x has 71 or 72 bits.
std::vector<BoundaryCase> inner_rounding_cases() {
  std::mt19937_64 rng(72);
  int found[kFar][2] = {};
  std::vector<BoundaryCase> cases;
  for (int trial = 0; trial < 4000000 && cases.size() < 24; ++trial) {
    const std::uint64_t big_r = (rng() & ((1ull << 40) - 1)) | (1ull << 39);
    const std::uint64_t big_x = (rng() & 0xFFFFFFFFull) | (1ull << 31);
    const numeric::U128 p = static_cast<numeric::U128>(big_r) * big_x;
    const int drop = (p >> 71) != 0 ? 8 : 7;
    const numeric::U128 unit = static_cast<numeric::U128>(1) << drop;
    const numeric::U128 rest = p & (unit - 1);
    if (rest == 0) continue;
    numeric::U128 p64 = p - rest;
    if (rest > unit / 2 || (rest == unit / 2 && ((p >> drop) & 1) != 0)) p64 += unit;
    const std::uint64_t q = (std::uint64_t{1} << 32) - big_x;
    bool above = false, odd = false;
    const Distance dist = distance(p64 * q, above, odd);
    if (dist >= kDoubt) continue;
    // Which side of its midpoint the product of the exact r*x lies on.
    bool exact_above = false;
    distance(p * q, exact_above, odd);
    const bool crossed = dist == kAt || exact_above != above;
    int& count = found[dist][crossed];
    if (count == 3) continue;
    ++count;
    const int scale = trial % 2 == 0 ? -39 : -38;
    cases.push_back({std::ldexp(static_cast<double>(big_r), scale),
                     std::ldexp(static_cast<double>(big_x), -32)});
  }
  return cases;
}

TEST(FastKernel, StepsAtTheHalfUlpBoundaryOfTheSignificand) {
  std::vector<BoundaryCase> cases = boundary_cases();
  ASSERT_EQ(cases.size(), kBoundaryCases) << "the search found too few cases";
  const std::vector<BoundaryCase> powers = power_of_two_cases();
  ASSERT_EQ(powers.size(), 12u) << "the search found too few cases";
  cases.insert(cases.end(), powers.begin(), powers.end());
  const std::vector<BoundaryCase> inner = inner_rounding_cases();
  // Three of each but crossings 2h or more away: rounding r*x moves the
  // product by less than 2h, so there are none.
  ASSERT_EQ(inner.size(), 15u) << "the search found too few cases";
  cases.insert(cases.end(), inner.begin(), inner.end());
  on_every_target([&] {
    for (const BoundaryCase& c : cases) {
      // Enough lanes for the blocked path, the case among plain neighbours.
      std::vector<double> x(256, 0.6), fast(256);
      x[5] = x[37] = c.x;
      orbit_fast_steps(c.r, x.data(), fast.data(), x.size(), 1);
      const double ref = orbit_reference_step(c.r, c.x);
      ASSERT_TRUE(same(fast[5], ref) && same(fast[37], ref))
          << std::hexfloat << "r=" << c.r << " x=" << c.x;
      double tail = 0;
      orbit_fast_steps(c.r, &c.x, &tail, 1, 1);
      ASSERT_TRUE(same(tail, ref)) << std::hexfloat << "r=" << c.r << " x=" << c.x;
    }
  });
}

// Steps at the edge of the kernel's certainty window. Rounding r*x to 64
// bits moves the product by up to 2/4096 of its double ulp g (r*x just
// above a power of two, the product just below one), and rounding the
// product to 64 bits by up to 1/4096 g more; the window must reach the sum.
// Each case is r = R * 2^S, x = X * 2^-32 (R of 40 or 53 bits, so r*x has 72
// or 85 and loses 8 or 21 to its rounding), its exact product 2.9 to
// 3.1/4096 g from a midpoint between doubles, with both roundings nearly at
// their largest. Below 3/4096 g the reference's 64-bit product lands on the
// midpoint and the tie goes to the double beyond it: a window short of
// 3/4096 g leaves those unflagged and takes the wrong double (23/16384
// reaches 2.875/4096 g; 24/16384 reaches 3/4096 g times |t| / (g/2), short
// of the cases at 2.996 to 2.998 where |t| is short of g/2).
// Found by searching R in steps that keep r*x's rounding at its largest
// (R * X's last 21 bits half a unit off by one) for products nearest the
// midpoint.
struct EdgeCase {
  std::uint64_t big_r;
  std::uint64_t big_x;
  int scale;
};

constexpr EdgeCase kWindowEdgeCases[] = {
    // beyond the midpoint, by the tie: 2.93, 2.91, 2.93 and 2.95/4096 g
    {0xffff9da5b1, 0x8000312f, -38},
    {0xffff9520b1, 0x80003573, -38},
    {0xffff7743fc, 0x80004461, -38},
    {0xffff650f49, 0x80004d79, -38},
    {0xffff9da5b1, 0x8000312f, -39},
    {0xffff650f49, 0x80004d79, -39},
    // beyond it by the tie, nearer still: 2.9963 to 2.9983/4096 g
    {0x1ffc420f816829, 0x8010b419, -51},
    {0x1fff31f0386387, 0x80040dc9, -51},
    {0x1fffa51d079c79, 0x80040dc9, -51},
    {0x1ff9e3e159b065, 0x8019816d, -51},
    {0x1ffa5205d9b065, 0x8019816d, -52},
    {0x1ffdb02aebcf7f, 0x800c0f81, -52},
    // just out of reach: 3.0015 to 3.0025/4096 g
    {0xfffff084df, 0x800007be, -38},
    {0xfffff084e3, 0x800007be, -38},
    {0xfffff084fe, 0x800007be, -38},
    {0xfffff08502, 0x800007be, -38},
};

// N rounded to `bits` significant bits, ties to even, as the x87 unit and
// doubles round.
numeric::U128 round_to_bits(numeric::U128 n, int bits) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  const int length = high != 0 ? 128 - std::countl_zero(high)
                               : 64 - std::countl_zero(static_cast<std::uint64_t>(n));
  if (length <= bits) return n;
  const numeric::U128 unit = static_cast<numeric::U128>(1) << (length - bits);
  const numeric::U128 rest = n & (unit - 1);
  numeric::U128 a = n - rest;
  if (rest > unit / 2 || (rest == unit / 2 && ((n / unit) & 1) != 0)) a += unit;
  return a;
}

double magnitude(numeric::U128 a, numeric::U128 b) {
  return static_cast<double>(a > b ? a - b : b - a);
}

TEST(FastKernel, StepsAtTheEdgeOfTheCertaintyWindow) {
  for (const EdgeCase& c : kWindowEdgeCases) {
    const double r = std::ldexp(static_cast<double>(c.big_r), c.scale);
    const double x = std::ldexp(static_cast<double>(c.big_x), -32);
    SCOPED_TRACE(testing::Message() << std::hexfloat << "r=" << r << " x=" << x);
    // The case is where it says: the product's distance from its midpoint
    // and the two roundings' moves, in units of g/4096.
    const numeric::U128 rx = static_cast<numeric::U128>(c.big_r) * c.big_x;
    const numeric::U128 q = (std::uint64_t{1} << 32) - c.big_x;
    const numeric::U128 exact = rx * q, once = round_to_bits(rx, 64) * q;
    const numeric::U128 twice = round_to_bits(once, 64);
    const int length = 128 - std::countl_zero(static_cast<std::uint64_t>(exact >> 64));
    const numeric::U128 g = static_cast<numeric::U128>(1) << (length - 53);
    const double unit = static_cast<double>(g >> 12);
    const numeric::U128 midpoint = exact - (exact & (g - 1)) + g / 2;
    const double d = magnitude(exact, midpoint) / unit;
    ASSERT_TRUE(d >= 2.9 && d <= 3.1) << "distance " << d;
    ASSERT_GE(magnitude(once, exact) / unit, 1.9) << "r*x's rounding";
    ASSERT_GE(magnitude(twice, once) / unit, 0.9) << "the product's rounding";
    const double ref = orbit_reference_step(r, x);
    if (d < 3) {
      ASSERT_EQ(twice, midpoint);
      const double rounded_once =
          std::ldexp(static_cast<double>(round_to_bits(exact, 53)), c.scale - 64);
      ASSERT_FALSE(same(ref, rounded_once)) << "the case does not need the window";
    }
    on_every_target([&] {
      std::vector<double> xs(256, 0.6), fast(256);
      xs[5] = xs[37] = x;
      orbit_fast_steps(r, xs.data(), fast.data(), xs.size(), 1);
      ASSERT_TRUE(same(fast[5], ref) && same(fast[37], ref)) << "fast=" << fast[5];
      double tail = 0;
      orbit_fast_steps(r, &x, &tail, 1, 1);
      ASSERT_TRUE(same(tail, ref)) << "fast=" << tail;
    });
  }
}

// The kernel goes on from a flagged step's likelier value and checks it a
// little later. In these cases the likelier value is wrong (rounding r*x
// moves the product across the midpoint) at the first step: orbits of
// every length up to past two bursts, the case in three vectors of a block,
// must still match the reference, whether the check falls inside the
// orbit or after its last step.
TEST(FastKernel, OrbitsGoOnRightFromAWrongFirstStep) {
  const std::vector<BoundaryCase> cases = inner_rounding_cases();
  on_every_target([&] {
    for (const BoundaryCase& c : cases) {
      std::vector<double> x(256, 0.6), fast(256);
      const std::size_t lanes[] = {5, 37, 79, 255};
      for (std::size_t lane : lanes) x[lane] = c.x;
      for (int steps = 1; steps <= 20; ++steps) {
        orbit_fast_steps(c.r, x.data(), fast.data(), x.size(), steps);
        double ref = c.x, plain = 0.6;
        for (int s = 0; s < steps; ++s) {
          ref = orbit_reference_step(c.r, ref);
          plain = orbit_reference_step(c.r, plain);
        }
        for (std::size_t lane : lanes) {
          ASSERT_TRUE(same(fast[lane], ref)) << std::hexfloat << "r=" << c.r << " x=" << c.x
                                             << " steps=" << steps << " lane=" << lane;
        }
        ASSERT_TRUE(same(fast[0], plain)) << "steps=" << steps;
      }
    }
  });
}

// Whole orbits of the level-2 seeds for r = 4, r = 1 and random r of the
// diagram's range: 12 columns unless KD_KERNEL_COLUMNS says otherwise. The
// reference runs once per column.
TEST(FastKernel, WholeOrbitsOfTheDiagramsSeeds) {
  std::vector<double> seeds;
  for (double xa = 0.001; xa <= 1.0; xa += 0.0025) seeds.push_back(xa);
  std::vector<double> fast(seeds.size()), ref(seeds.size());
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> rs(2.8, 4.0);
  const long columns = count_from_env("KD_KERNEL_COLUMNS", 12, 2);
  for (long c = 0; c < columns; ++c) {
    const double r = c < 2 ? (c == 0 ? 4.0 : 1.0) : rs(rng);
    orbit_reference_kernel(r, seeds.data(), ref.data(), seeds.size());
    on_every_target([&] {
      orbit_fast_kernel(r, seeds.data(), fast.data(), seeds.size());
      for (std::size_t i = 0; i < seeds.size(); ++i) {
        ASSERT_TRUE(same(fast[i], ref[i])) << "r=" << r << " seed=" << seeds[i];
      }
    });
  }
}

// All 9991 seeds of a level-4 column, made as the diagram makes them, for a
// few columns of the typical diagram (the reference once per column).
TEST(FastKernel, WholeOrbitsOfTheLevel4Seeds) {
  std::vector<double> seeds;
  const numeric::Extended step(seed_step(4));
  for (double xa = 0.001; xa <= 1.0; xa = (numeric::Extended(xa) + step).to_double()) {
    seeds.push_back(xa);
  }
  ASSERT_EQ(seeds.size(), 9991u);
  std::vector<double> fast(seeds.size()), ref(seeds.size());
  for (double r : {4.0, 3.0, 3.5699456, 3.8284}) {
    orbit_reference_kernel(r, seeds.data(), ref.data(), seeds.size());
    on_every_target([&] {
      orbit_fast_kernel(r, seeds.data(), fast.data(), seeds.size());
      for (std::size_t i = 0; i < seeds.size(); ++i) {
        ASSERT_TRUE(same(fast[i], ref[i])) << "r=" << r << " seed=" << seeds[i];
      }
    });
  }
}

// The row table against the row formula: random values, the bounds, values
// outside, and each value where the formula's row changes, found by
// bisection, with its neighbours.
TEST(RowMap, TheTableGivesTheFormulasRows) {
  struct Range {
    float lower, upper;
    std::int16_t res;
  };
  // Also the extremes: ranges of a few ulps (and of the least subnormals),
  // the widest float range, and ranges wholly below zero.
  const Range ranges[] = {
      {0.001f, 1.0f, 500},      {0.001f, 1.0f, 100},      {0.5f, 0.5001f, 300},
      {-3.0f, 3.0f, 100},       {0.3f, 0.4f, 500},        {0.9f, 0.90000004f, 500},
      {0.2f, 0.8f, -100},       {1.0f, 1.00000036f, 500}, {-1e-45f, 3e-45f, 500},
      {-3.4e38f, 3.4e38f, 500}, {1e-30f, 1e-29f, 32767},  {-1e30f, -1e29f, 32767},
      {-0.75f, -0.25f, 300},    {-2.0f, -1.99999988f, 1}};
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (const Range& range : ranges) {
    Beschreibung b{};
    b.Zyunten = range.lower;
    b.Zyoben = range.upper;
    b.ZAufloesung = range.res;
    const RowMap rows(b);
    ASSERT_TRUE(rows.can_plot());
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> in(range.lower, range.upper);
    std::vector<double> ys(4000);
    for (double& y : ys) y = in(rng);
    ys.push_back(range.lower);
    ys.push_back(range.upper);
    std::sort(ys.begin(), ys.end());
    auto expect_same = [&](double y) {
      ASSERT_EQ(rows.row(y), rows.row_by_formula(y))
          << std::hexfloat << y << " in " << range.lower << ".." << range.upper;
    };
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
      expect_same(ys[i]);
      double lo = ys[i], hi = ys[i + 1];
      if (rows.row_by_formula(lo) == rows.row_by_formula(hi)) continue;
      while (std::nextafter(lo, hi) < hi) {
        const double mid = lo + (hi - lo) / 2;
        (rows.row_by_formula(mid) == rows.row_by_formula(lo) ? lo : hi) = mid;
      }
      for (double y : {std::nextafter(lo, -kInf), lo, hi, std::nextafter(hi, kInf)}) expect_same(y);
    }
    for (double y :
         {std::nextafter(double{range.lower}, -kInf), std::nextafter(double{range.upper}, kInf),
          -1e300, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
      expect_same(y);
      EXPECT_EQ(rows.row(y), -1) << std::hexfloat << y << " in " << range.lower << ".."
                                 << range.upper;
    }
  }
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
    Beschreibung b = test::diagram_record(c.start, c.end, c.res, c.level, c.lower, c.upper);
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
