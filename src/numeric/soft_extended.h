#pragma once

#include <cstdint>
#include <optional>

#include "numeric/u128.h"

namespace kd::numeric {

// A floating-point number with a 64-bit significand and the exponent range
// of the x87 extended format, every operation rounded to nearest, ties to
// even. It stands in for x87 `long double` where the compiler has none.
class SoftExtended {
 public:
  SoftExtended() = default;
  SoftExtended(double d);  // NOLINT(google-explicit-constructor): mirrors long double
  SoftExtended(float f) : SoftExtended(static_cast<double>(f)) {}
  SoftExtended(int i) : SoftExtended(static_cast<long long>(i)) {}
  SoftExtended(long i) : SoftExtended(static_cast<long long>(i)) {}
  SoftExtended(long long i);

  double to_double() const;
  float to_float() const;
  // Truncates toward zero; nullopt when the value is not finite or does not fit.
  std::optional<std::int64_t> trunc_to_int64() const;

  friend SoftExtended operator+(const SoftExtended& a, const SoftExtended& b);
  friend SoftExtended operator-(const SoftExtended& a, const SoftExtended& b);
  friend SoftExtended operator*(const SoftExtended& a, const SoftExtended& b);
  friend SoftExtended operator/(const SoftExtended& a, const SoftExtended& b);
  SoftExtended operator-() const;

  friend bool operator<(const SoftExtended& a, const SoftExtended& b) { return compare(a, b) < 0; }
  friend bool operator>(const SoftExtended& a, const SoftExtended& b) { return compare(a, b) == 1; }
  friend bool operator<=(const SoftExtended& a, const SoftExtended& b) {
    int c = compare(a, b);
    return c == -1 || c == 0;
  }
  friend bool operator>=(const SoftExtended& a, const SoftExtended& b) {
    int c = compare(a, b);
    return c == 1 || c == 0;
  }
  friend bool operator==(const SoftExtended& a, const SoftExtended& b) {
    return compare(a, b) == 0;
  }

  // Raw parts, for tests: value = mant * 2^(exp - 63) with bit 63 of mant set.
  bool negative() const { return neg_; }
  std::int32_t exponent() const { return exp_; }
  std::uint64_t mantissa() const { return mant_; }

 private:
  enum class Kind : std::uint8_t { kZero, kFinite, kInf, kNaN };

  // -1 less, 0 equal, 1 greater, 2 unordered.
  static int compare(const SoftExtended& a, const SoftExtended& b);
  // Rounds sig * 2^(exp - 127) (+ sticky below) to p bits with exponents in [emin, emax].
  static SoftExtended round(bool neg, std::int64_t exp, U128 sig, bool sticky, int p, int emin,
                            int emax);
  static SoftExtended nan();
  static SoftExtended inf(bool neg);
  static SoftExtended zero(bool neg);
  double to_binary(int p, int emin, int emax) const;

  Kind kind_ = Kind::kZero;
  bool neg_ = false;
  std::int32_t exp_ = 0;
  std::uint64_t mant_ = 0;
};

}  // namespace kd::numeric
