#include "numeric/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <utility>

#include "numeric/bit_cast.h"
#include "numeric/soft_extended.h"

namespace kd::numeric {
namespace {

// The software form is checked against the x87 format where the hardware has it.
#if defined(__x86_64__) || defined(__i386__)
constexpr bool kCanCompare = kHardwareExtended;
#else
constexpr bool kCanCompare = false;
#endif

// WebAssembly's long double is IEEE quad: the formulas must take the software form.
#if defined(__wasm__)
static_assert(!kHardwareExtended && std::is_same_v<Extended, SoftExtended>);
#endif

long double as_long_double(const SoftExtended& s) {
  double probe = s.to_double();
  if (std::isnan(probe)) return std::numeric_limits<long double>::quiet_NaN();
  if (std::isinf(probe) && s.mantissa() == 0) return probe;
  if (s.mantissa() == 0) return s.negative() ? -0.0L : 0.0L;
  long double v = std::ldexp(static_cast<long double>(s.mantissa()), s.exponent() - 63);
  return s.negative() ? -v : v;
}

bool same(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

bool same_bits(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return kd::bit_cast<std::uint64_t>(a) == kd::bit_cast<std::uint64_t>(b);
}

double random_double(std::mt19937_64& rng) {
  // Mix of plain values, wide exponents and values built to tie.
  std::uniform_int_distribution<int> kind(0, 5);
  std::uniform_real_distribution<double> unit(-1.5, 1.5);
  std::uniform_int_distribution<int> expo(-1080, 1020);
  switch (kind(rng)) {
    case 0:
      return unit(rng);
    case 1:
      return std::ldexp(unit(rng), expo(rng));
    case 2:
      return kd::bit_cast<double>(rng());  // any bit pattern, NaN and inf included
    case 3:
      return std::ldexp(static_cast<double>(rng() >> 11), -52);  // full 53-bit significand
    case 4:
      return 1.0 + std::ldexp(static_cast<double>(rng() >> 40), -52);  // near 1
    default:
      return std::ldexp(1.0, expo(rng));  // powers of two
  }
}

TEST(SoftExtended, ArithmeticMatchesTheX87FormatBitForBit) {
  if (!kCanCompare) GTEST_SKIP() << "no x87 extended type to compare with";
  std::mt19937_64 rng(20261222);
  for (int i = 0; i < 300000; ++i) {
    double a = random_double(rng), b = random_double(rng), c = random_double(rng);
    SoftExtended sa(a), sb(b), sc(c);
    long double la = a, lb = b, lc = c;
    ASSERT_TRUE(same(as_long_double(sa + sb), la + lb)) << a << " + " << b;
    ASSERT_TRUE(same(as_long_double(sa - sb), la - lb)) << a << " - " << b;
    ASSERT_TRUE(same(as_long_double(sa * sb), la * lb)) << a << " * " << b;
    ASSERT_TRUE(same(as_long_double(sa / sb), la / lb)) << a << " / " << b;
    // Chained: the intermediates carry 64 bits, the ends round to double and float.
    SoftExtended chain = (sa * sb) * (SoftExtended(1) - sc);
    long double lchain = (la * lb) * (1.0L - lc);
    ASSERT_TRUE(same(as_long_double(chain), lchain)) << a << " " << b << " " << c;
    ASSERT_TRUE(same_bits(chain.to_double(), static_cast<double>(lchain)))
        << a << " " << b << " " << c;
    SoftExtended sum = sa + sb * sc;
    long double lsum = la + lb * lc;
    ASSERT_TRUE(same_bits(sum.to_double(), static_cast<double>(lsum))) << a << " " << b << " " << c;
    ASSERT_TRUE(same_bits(static_cast<double>(sum.to_float()),
                          static_cast<double>(static_cast<float>(lsum))))
        << a << " " << b << " " << c;
    ASSERT_EQ(sa < sb, la < lb);
    ASSERT_EQ(sa <= sb, la <= lb);
    ASSERT_EQ(sa == sb, la == lb);
  }
}

TEST(SoftExtended, RoundsTiesToEvenAtSixtyFourBits) {
  // 1 + 2^-64 lies halfway between 1 and 1 + 2^-63: ties go to the even 1.
  SoftExtended one(1.0);
  SoftExtended half_ulp(std::ldexp(1.0, -64));
  EXPECT_EQ((one + half_ulp).mantissa(), std::uint64_t{1} << 63);
  SoftExtended odd = one + SoftExtended(std::ldexp(1.0, -63));  // mantissa ends in 1
  EXPECT_EQ((odd + half_ulp).mantissa(), (std::uint64_t{1} << 63) + 2);
  // Double rounding is visible: 1 + 2^-53 + 2^-64 first rounds to the tie
  // 1 + 2^-53, which then goes to the even 1, where one rounding gives 1 + 2^-52.
  SoftExtended v = one + SoftExtended(std::ldexp(1.0, -53)) + half_ulp;
  EXPECT_EQ(v.to_double(), 1.0);
}

TEST(SoftExtended, ConversionsOfSpecialAndSubnormalValues) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(SoftExtended(tiny).to_double(), tiny);
  EXPECT_EQ((SoftExtended(tiny) * SoftExtended(0.5)).to_double(), 0.0);    // tie to even 0
  EXPECT_EQ((SoftExtended(tiny) * SoftExtended(0.75)).to_double(), tiny);  // above the tie
  EXPECT_EQ((SoftExtended(1e308) * SoftExtended(10.0)).to_double(),
            std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan((SoftExtended(0.0) / SoftExtended(0.0)).to_double()));
  EXPECT_TRUE(std::signbit((SoftExtended(-0.0) * SoftExtended(3.0)).to_double()));
  EXPECT_FALSE(std::signbit((SoftExtended(2.0) - SoftExtended(2.0)).to_double()));
}

// Zeros, infinities, NaN, the smallest and the largest double: every
// operation and comparison on each pair gives what long double gives. Each
// result is exact or rounds the same in any format wider than double, so
// this holds where long double is IEEE quad too.
template <typename E>
void check_special_values() {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0,
                           -0.0,
                           0.5,
                           -2.0,
                           inf,
                           -inf,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::denorm_min(),
                           -std::numeric_limits<double>::max()};
  for (double a : values) {
    for (double b : values) {
      const E ea(a), eb(b);
      const long double la = a, lb = b;
      SCOPED_TRACE(testing::Message() << a << " and " << b);
      EXPECT_TRUE(same_bits((ea + eb).to_double(), static_cast<double>(la + lb)));
      EXPECT_TRUE(same_bits((ea - eb).to_double(), static_cast<double>(la - lb)));
      EXPECT_TRUE(same_bits((ea * eb).to_double(), static_cast<double>(la * lb)));
      EXPECT_TRUE(same_bits((ea / eb).to_double(), static_cast<double>(la / lb)));
      EXPECT_TRUE(same_bits((-ea).to_double(), static_cast<double>(-la)));
      EXPECT_EQ(ea < eb, la < lb);
      EXPECT_EQ(ea > eb, la > lb);
      EXPECT_EQ(ea <= eb, la <= lb);
      EXPECT_EQ(ea >= eb, la >= lb);
      EXPECT_EQ(ea == eb, la == lb);
    }
  }
}

TEST(SoftExtended, SpecialValuesBehaveAsLongDouble) {
  check_special_values<SoftExtended>();
}

TEST(Extended, HardwareFormSpecialValuesBehaveAsLongDouble) {
  check_special_values<HardExtended>();
}

// Every 64-bit integer is exact in a 64-bit significand: one from a long
// or a long long truncates back to itself, where a double would have
// rounded it. (A long has 32 bits on Windows: there it takes those that fit.)
TEST(Extended, SixtyFourBitIntegersConvertExactly) {
  const long long values[] = {0, -7, (1LL << 62) + 1, std::numeric_limits<long long>::max(),
                              std::numeric_limits<long long>::min() + 1};
  for (long long v : values) {
    const bool fits_long = std::in_range<long>(v);
    EXPECT_EQ(SoftExtended(v).trunc_to_int64(), v);
    if (fits_long) {
      EXPECT_EQ(SoftExtended(static_cast<long>(v)).trunc_to_int64(), v);
    }
    if (std::numeric_limits<long double>::digits >= 64) {
      EXPECT_EQ(HardExtended(v).trunc_to_int64(), v);
      if (fits_long) {
        EXPECT_EQ(HardExtended(static_cast<long>(v)).trunc_to_int64(), v);
      }
    }
  }
}

TEST(Extended, TruncationRefusesWhatDoesNotFit) {
  struct Case {
    double v;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {0.5, 0},
      {9.2e18, 9200000000000000000},
      {9.3e18, std::nullopt},
      {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Extended(c.v).trunc_to_int64(), c.expected) << c.v;
    EXPECT_EQ(SoftExtended(c.v).trunc_to_int64(), c.expected) << c.v;
  }
}

}  // namespace
}  // namespace kd::numeric

namespace kd::numeric {
namespace {

template <typename E>
double orbit(double r, double x) {
  for (int a = 0; a < 601; ++a) x = ((E(r) * E(x)) * (E(1) - E(x))).to_double();
  return x;
}

TEST(SoftExtended, WholeOrbitsMatchTheHardware) {
  if (!kCanCompare) GTEST_SKIP() << "no x87 extended type to compare with";
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> rs(-2.5, 4.5), xs(0.0, 1.0);
  for (int i = 0; i < 2000; ++i) {
    double r = rs(rng), x = xs(rng);
    ASSERT_TRUE(same_bits(orbit<SoftExtended>(r, x), orbit<HardExtended>(r, x))) << r << " " << x;
  }
}

}  // namespace
}  // namespace kd::numeric
