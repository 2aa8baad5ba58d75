/*
 * Checks the conversion of numbers to text with six decimals, in two layers. zahl_zu_text takes a
 * float all the way to text, while Umwandlung takes a whole number of millionths, whose digits
 * ltoa10 has put in Lausg, and leaves its text in Rausg. ltoa10 therefore has to run before
 * Umwandlung on the same record.
 */
#include "diagram/umwandlung.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kd {
namespace {

struct FloatCase {
  float value;
  const char* text;
};

TEST(Umwandlung, FloatsShowWithSixDecimalsTruncated) {
  const float inf = std::numeric_limits<float>::infinity();
  // Truncation shows in 2.8f, which is stored just under 2.8 and so gives 2.799999. The millionths
  // must fit 32 signed bits: 2147.0f makes 2147000000, but 2148.0f would pass 2147483647 and gives
  // dashes.
  const FloatCase cases[] = {
      {2.8f, "2.799999"},
      {3.5f, "3.500000"},
      {4.0f, "4.000000"},
      {1.2f, "1.200000"},
      {0.5005f, "0.500500"},
      {0.1f, "0.100000"},
      {0.001f, "0.001000"},
      {0.000042f, "0.000041"},
      {0.0f, "0.000000"},
      // Beyond the usual ranges, as a drag off the diagram gives them.
      {-0.5f, "-0.500000"},
      {-5.3f, "-5.300000"},
      {-0.000001f, "0.000000"},
      {12.5f, "12.500000"},
      {2147.0f, "2147.000000"},
      {2148.0f, "--------"},
      {-2148.0f, "--------"},
      {inf, "--------"},
      {-inf, "--------"},
      {std::numeric_limits<float>::quiet_NaN(), "--------"},
      {3e38f, "--------"},
  };
  for (const FloatCase& c : cases) {
    Beschreibung b{};
    char out[80];
    zahl_zu_text(b, c.value, out);
    EXPECT_STREQ(out, c.text) << c.value;
  }
}

struct DigitCase {
  std::int32_t stellen;
  const char* text;
};

TEST(Umwandlung, DigitCountChoosesTheRule) {
  const DigitCase cases[] = {
      {0, "0.000000"},
      {9, "0.000009"},
      {10, "0.000010"},
      {99, "0.000099"},
      {100, "0.000100"},
      {1000, "0.001000"},
      {10000, "0.010000"},
      {999999, "0.999999"},
      {1000000, "1.000000"},
      {9999999, "9.999999"},
      {10000000, "10.000000"},
      {-1, "-0.000001"},
      {std::numeric_limits<std::int32_t>::max(), "2147.483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147.483648"},
  };
  for (const DigitCase& c : cases) {
    Beschreibung b{};
    ltoa10(c.stellen, b.Lausg);
    Umwandlung(b, c.stellen);
    EXPECT_STREQ(b.Rausg, c.text) << c.stellen;
  }
}

TEST(Umwandlung, NeverReadsPastTheDigitsItWasGiven) {
  Beschreibung b{};
  b.Lausg[0] = '7';  // a caller's mistake: fewer digits than Stellen has
  b.Lausg[1] = 0;
  // The single digit in Lausg is padded as if it were the whole number, however large the second
  // argument is.
  Umwandlung(b, 1234567);
  EXPECT_STREQ(b.Rausg, "0.000007");
}

}  // namespace
}  // namespace kd
