#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "numeric/soft_extended.h"

namespace kd::numeric {

// x87 `long double`, where the compiler has it: the hardware does the work.
class HardExtended {
 public:
  HardExtended() = default;
  HardExtended(double d) : v_(d) {}                          // NOLINT(google-explicit-constructor)
  HardExtended(float f) : v_(f) {}                           // NOLINT(google-explicit-constructor)
  HardExtended(int i) : v_(i) {}                             // NOLINT(google-explicit-constructor)
  HardExtended(long i) : v_(static_cast<long double>(i)) {}  // NOLINT
  HardExtended(long long i) : v_(static_cast<long double>(i)) {}  // NOLINT

  double to_double() const { return static_cast<double>(v_); }
  float to_float() const { return static_cast<float>(v_); }
  std::optional<std::int64_t> trunc_to_int64() const {
    // 2^63 is exact in long double; anything in (-2^63 - 1, 2^63) truncates safely.
    constexpr long double kLimit = 9223372036854775808.0L;
    if (!(v_ > -kLimit - 1.0L && v_ < kLimit)) return std::nullopt;
    return static_cast<std::int64_t>(v_);
  }

  friend HardExtended operator+(HardExtended a, HardExtended b) { return raw(a.v_ + b.v_); }
  friend HardExtended operator-(HardExtended a, HardExtended b) { return raw(a.v_ - b.v_); }
  friend HardExtended operator*(HardExtended a, HardExtended b) { return raw(a.v_ * b.v_); }
  friend HardExtended operator/(HardExtended a, HardExtended b) { return raw(a.v_ / b.v_); }
  HardExtended operator-() const { return raw(-v_); }
  friend bool operator<(HardExtended a, HardExtended b) { return a.v_ < b.v_; }
  friend bool operator>(HardExtended a, HardExtended b) { return a.v_ > b.v_; }
  friend bool operator<=(HardExtended a, HardExtended b) { return a.v_ <= b.v_; }
  friend bool operator>=(HardExtended a, HardExtended b) { return a.v_ >= b.v_; }
  friend bool operator==(HardExtended a, HardExtended b) { return a.v_ == b.v_; }

 private:
  static HardExtended raw(long double v) {
    HardExtended r;
    r.v_ = v;
    return r;
  }
  long double v_ = 0;
};

inline constexpr bool kHardwareExtended = std::numeric_limits<long double>::digits == 64 &&
                                          std::numeric_limits<long double>::max_exponent == 16384;

// The extended type the program's formulas are evaluated in: 64-bit
// significand, rounding to nearest even, whatever the CPU. KD_SOFT_EXTENDED
// forces the software form, so a test can draw with it where the hardware
// form exists and compare.
#if defined(KD_SOFT_EXTENDED)
using Extended = SoftExtended;
#else
using Extended = std::conditional_t<kHardwareExtended, HardExtended, SoftExtended>;
#endif

}  // namespace kd::numeric
