/*
 * Does floating-point arithmetic with a 64-bit significand in integer code, holding a value as
 * kind, sign, exponent and a mantissa whose top bit is set. Each operator first settles NaN,
 * infinity and zero, then builds a 128-bit intermediate with bit 127 set and hands it to round,
 * the one place where precision is lost and overflow or underflow is decided. Conversion to double
 * and float goes through the same rounding with narrower limits, so a result is rounded once,
 * straight to its target width.
 */
#include "numeric/soft_extended.h"

#include <bit>
#include <cmath>
#include <limits>

namespace kd::numeric {

namespace {

// These exponents belong to the leading bit, as exp_ does. A stored exp_ may still fall below
// kExtMinExp, down to -16382 - 63 = -16445, because subnormal results are kept with a normalised
// mantissa and fewer significant bits.
constexpr int kExtPrecision = 64;
constexpr int kExtMinExp = -16382;
constexpr int kExtMaxExp = 16383;

// Index of the highest set bit, 0 to 127. v must not be zero, which would give -1 and then a bad
// shift count, so callers rule zero out first.
int msb(U128 v) {
  auto hi = static_cast<std::uint64_t>(v >> 64);
  if (hi != 0) return 64 + 63 - std::countl_zero(hi);
  return 63 - std::countl_zero(static_cast<std::uint64_t>(v));
}

// Shifts right keeping a record of whether any 1 bit fell off.
U128 shift_right_jam(U128 v, std::int64_t n) {
  // Shifting a 128-bit value by 128 or more is undefined, so that range is answered here: a
  // non-zero v shrinks to the sticky bit alone. In the normal case 0b1001 shifted by 2 gives 0b10,
  // and the lost 1 turns it into 0b11.
  if (n <= 0) return v;
  if (n >= 128) return v != 0 ? 1 : 0;
  U128 lost = v & ((static_cast<U128>(1) << n) - 1);
  return (v >> n) | (lost != 0 ? 1 : 0);
}

}  // namespace

SoftExtended SoftExtended::nan() {
  SoftExtended r;
  r.kind_ = Kind::kNaN;
  return r;
}

SoftExtended SoftExtended::inf(bool neg) {
  SoftExtended r;
  r.kind_ = Kind::kInf;
  r.neg_ = neg;
  return r;
}

// kind_ already defaults to kZero, so only the sign has to be stored.
SoftExtended SoftExtended::zero(bool neg) {
  SoftExtended r;
  r.neg_ = neg;
  return r;
}

SoftExtended::SoftExtended(double d) {
  if (std::isnan(d)) {
    kind_ = Kind::kNaN;
    return;
  }
  neg_ = std::signbit(d);
  if (std::isinf(d)) {
    kind_ = Kind::kInf;
    return;
  }
  if (d == 0) return;
  int e = 0;
  // 6.0 splits into 0.75 * 2^3, giving mant_ 0xC000000000000000 and exp_ 2. frexp normalises
  // subnormal doubles as well, and their exponents lie well inside the range here.
  double f = std::frexp(std::fabs(d), &e);  // f in [0.5, 1)
  // f * 2^64 is an integer below 2^64 with bit 63 set: exact.
  kind_ = Kind::kFinite;
  mant_ = static_cast<std::uint64_t>(std::ldexp(f, 64));
  exp_ = e - 1;
}

SoftExtended::SoftExtended(long long i) {
  if (i == 0) return;
  neg_ = i < 0;
  // Negating in unsigned arithmetic keeps the most negative value defined: its magnitude 2^63 does
  // not fit a signed 64-bit integer. For -5, mag is 5, top is 2, and the mantissa becomes 5 << 61.
  std::uint64_t mag = neg_ ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
  int top = 63 - std::countl_zero(mag);
  kind_ = Kind::kFinite;
  mant_ = mag << (63 - top);
  exp_ = top;
}

SoftExtended SoftExtended::round(bool neg, std::int64_t exp, U128 sig, bool sticky, int p, int emin,
                                 int emax) {
  // Value = sig * 2^(exp - 127) with bit 127 of sig set; keep p bits, fewer
  // when the value lies below the smallest normal exponent.
  std::int64_t drop = 128 - p;
  // Below emin the lowest kept bit stays at 2^(emin - p + 1), so a smaller value loses more bits.
  // For a double that is 2^-1074.
  if (exp < emin) drop += emin - exp;
  // With more than 128 bits to drop the value is under half of the lowest kept bit, so it rounds
  // to zero. At exactly 128 it can still round up to 1, but sig >> 128 would be undefined, hence
  // the special case for kept.
  if (drop > 128) return zero(neg);
  U128 kept = drop == 128 ? 0 : sig >> drop;
  U128 half = static_cast<U128>(1) << (drop - 1);
  bool half_bit = (sig & half) != 0;
  bool rest = sticky || (sig & (half - 1)) != 0;
  // Above half rounds up; exactly half rounds up only when kept is odd, which leaves it even.
  // sticky counts as bits below sig, so it turns an apparent tie into more than half.
  if (half_bit && (rest || (kept & 1) != 0)) ++kept;
  if (kept == 0) return zero(neg);
  std::int64_t lsb_exp = exp - 127 + drop;
  int top = msb(kept);
  std::int64_t new_exp = lsb_exp + top;
  // Tested after rounding, because a carry can raise the exponent by one and push the largest
  // finite values over to infinity.
  if (new_exp > emax) return inf(neg);
  SoftExtended r;
  r.kind_ = Kind::kFinite;
  r.neg_ = neg;
  r.exp_ = static_cast<std::int32_t>(new_exp);
  // A carry out of the top bit leaves a power of two: shift it back down.
  r.mant_ = static_cast<std::uint64_t>(top > 63 ? kept >> (top - 63) : kept << (63 - top));
  return r;
}

SoftExtended SoftExtended::operator-() const {
  SoftExtended r = *this;
  if (kind_ != Kind::kNaN) r.neg_ = !neg_;
  return r;
}

SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) {
  using K = SoftExtended::Kind;
  if (a.kind_ == K::kNaN || b.kind_ == K::kNaN) return SoftExtended::nan();
  if (a.kind_ == K::kInf || b.kind_ == K::kInf) {
    if (a.kind_ == K::kInf && b.kind_ == K::kInf && a.neg_ != b.neg_) return SoftExtended::nan();
    return a.kind_ == K::kInf ? a : b;
  }
  // Two zeros add up to -0 only when both are negative.
  if (a.kind_ == K::kZero && b.kind_ == K::kZero) return SoftExtended::zero(a.neg_ && b.neg_);
  if (a.kind_ == K::kZero) return b;
  if (b.kind_ == K::kZero) return a;

  // Ordering by magnitude keeps the shift count non-negative and the subtraction below from
  // wrapping, and gives the result the sign of the larger operand.
  const SoftExtended& big = (a.exp_ > b.exp_ || (a.exp_ == b.exp_ && a.mant_ >= b.mant_)) ? a : b;
  const SoftExtended& small = &big == &a ? b : a;
  // One bit of headroom for a carry; the jammed sticky bits sit far below the
  // rounding position, so they round exactly as the infinite result would.
  U128 sb = shift_right_jam(static_cast<U128>(small.mant_) << 63,
                            static_cast<std::int64_t>(big.exp_) - small.exp_);
  U128 sa = static_cast<U128>(big.mant_) << 63;
  // exp is the weight of bit 127, while big's leading bit sits at 126, hence the + 1. For 1 + 1
  // the sum is 2^127 and exp is 1, which reads as 2.
  std::int64_t exp = static_cast<std::int64_t>(big.exp_) + 1;
  U128 sum;
  if (big.neg_ == small.neg_) {
    sum = sa + sb;
  } else {
    sum = sa - sb;
    // Exact cancellation gives +0 whichever operand was negative, as round to nearest requires.
    if (sum == 0) return SoftExtended::zero(false);
  }
  int top = msb(sum);
  sum <<= (127 - top);
  exp -= 127 - top;
  return SoftExtended::round(big.neg_, exp, sum, false, kExtPrecision, kExtMinExp, kExtMaxExp);
}

SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) {
  // Negation is exact and leaves NaN alone, so the special cases and the single rounding of
  // addition serve here too.
  return a + (-b);
}

SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) {
  using K = SoftExtended::Kind;
  bool neg = a.neg_ != b.neg_;
  if (a.kind_ == K::kNaN || b.kind_ == K::kNaN) return SoftExtended::nan();
  if (a.kind_ == K::kInf || b.kind_ == K::kInf) {
    if (a.kind_ == K::kZero || b.kind_ == K::kZero) return SoftExtended::nan();
    return SoftExtended::inf(neg);
  }
  if (a.kind_ == K::kZero || b.kind_ == K::kZero) return SoftExtended::zero(neg);
  U128 prod = static_cast<U128>(a.mant_) * b.mant_;
  // Two mantissas with bit 63 set multiply to at least 2^126, so one shift is enough to normalise.
  // 1.5 * 1.5 fills bit 127 and keeps exp 1; 1 * 1 reaches only bit 126 and drops back to exp 0.
  std::int64_t exp = static_cast<std::int64_t>(a.exp_) + b.exp_ + 1;
  if ((prod >> 127) == 0) {
    prod <<= 1;
    --exp;
  }
  return SoftExtended::round(neg, exp, prod, false, kExtPrecision, kExtMinExp, kExtMaxExp);
}

SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) {
  using K = SoftExtended::Kind;
  bool neg = a.neg_ != b.neg_;
  if (a.kind_ == K::kNaN || b.kind_ == K::kNaN) return SoftExtended::nan();
  if (a.kind_ == K::kInf) {
    if (b.kind_ == K::kInf) return SoftExtended::nan();
    return SoftExtended::inf(neg);
  }
  if (b.kind_ == K::kInf) return SoftExtended::zero(neg);
  if (b.kind_ == K::kZero) {
    if (a.kind_ == K::kZero) return SoftExtended::nan();
    return SoftExtended::inf(neg);
  }
  if (a.kind_ == K::kZero) return SoftExtended::zero(neg);
  // Two steps of long division give 127 or 128 quotient bits and a remainder.
  U128 num = static_cast<U128>(a.mant_) << 63;
  // The mantissa ratio lies between 1/2 and 2, so q1 fits in 64 bits. r1 is smaller than the
  // divisor, so r1 << 64 cannot overflow and q2 fits in the low half of sig.
  U128 q1 = num / b.mant_;
  U128 r1 = num % b.mant_;
  U128 num2 = r1 << 64;
  U128 q2 = num2 / b.mant_;
  // A remainder means the true quotient lies slightly above sig; without this flag it could pass
  // for a tie and round the wrong way.
  bool sticky = (num2 % b.mant_) != 0;
  U128 sig = (q1 << 64) | q2;
  std::int64_t exp = static_cast<std::int64_t>(a.exp_) - b.exp_;
  if ((sig >> 127) == 0) {
    sig <<= 1;
    --exp;
  }
  return SoftExtended::round(neg, exp, sig, sticky, kExtPrecision, kExtMinExp, kExtMaxExp);
}

int SoftExtended::compare(const SoftExtended& a, const SoftExtended& b) {
  // 2 fails every test in the comparison operators, so a NaN is neither less than, greater than
  // nor equal to anything, itself included.
  if (a.kind_ == Kind::kNaN || b.kind_ == Kind::kNaN) return 2;
  if (a.kind_ == Kind::kZero && b.kind_ == Kind::kZero) return 0;
  // Order by sign first, then by magnitude.
  auto sign = [](const SoftExtended& v) { return v.kind_ == Kind::kZero ? 0 : (v.neg_ ? -1 : 1); };
  int sa = sign(a), sb = sign(b);
  if (sa != sb) return sa < sb ? -1 : 1;
  // Same non-zero sign: compare magnitudes.
  int mag = 0;
  if (a.kind_ == Kind::kInf || b.kind_ == Kind::kInf) {
    mag = (a.kind_ == Kind::kInf) - (b.kind_ == Kind::kInf);
  } else if (a.exp_ != b.exp_) {
    mag = a.exp_ < b.exp_ ? -1 : 1;
  } else if (a.mant_ != b.mant_) {
    mag = a.mant_ < b.mant_ ? -1 : 1;
  }
  // Among negatives the larger magnitude is the smaller number: for -1 and -2 mag is -1, and the
  // result is 1.
  return sa < 0 ? -mag : mag;
}

double SoftExtended::to_binary(int p, int emin, int emax) const {
  switch (kind_) {
    case Kind::kNaN:
      return std::numeric_limits<double>::quiet_NaN();
    case Kind::kInf:
      return neg_ ? -std::numeric_limits<double>::infinity()
                  : std::numeric_limits<double>::infinity();
    case Kind::kZero:
      return neg_ ? -0.0 : 0.0;
    case Kind::kFinite:
      break;
  }
  SoftExtended r = round(neg_, exp_, static_cast<U128>(mant_) << 64, false, p, emin, emax);
  // Rounding can end in zero or infinity; the second call then returns from the switch, so the
  // recursion stops there.
  if (r.kind_ != Kind::kFinite) return r.to_binary(p, emin, emax);
  // At most p significant bits remain, so both steps are exact.
  double v = std::ldexp(static_cast<double>(r.mant_ >> 11), r.exp_ - 52);
  return r.neg_ ? -v : v;
}

double SoftExtended::to_double() const {
  return to_binary(53, -1022, 1023);
}

float SoftExtended::to_float() const {
  // Rounds from 64 bits straight to 24. Going through to_double first would round twice and could
  // miss the nearest float; after this the cast is exact.
  return static_cast<float>(to_binary(24, -126, 127));
}

std::optional<std::int64_t> SoftExtended::trunc_to_int64() const {
  if (kind_ == Kind::kZero) return 0;
  if (kind_ != Kind::kFinite) return std::nullopt;
  if (exp_ < 0) return 0;
  if (exp_ > 63) return std::nullopt;
  // exp_ is 0 to 63 here, so the shift is valid and drops the fraction bits. For 2.75 exp_ is 1,
  // the shift is 62 and mag is 2; the sign is applied afterwards, so -2.75 gives -2.
  std::uint64_t mag = mant_ >> (63 - exp_);
  if (exp_ == 63) {
    // With exponent 63 the magnitude is at least 2^63, and only -2^63 itself fits.
    if (neg_ && mag == (std::uint64_t{1} << 63)) return std::numeric_limits<std::int64_t>::min();
    return std::nullopt;
  }
  auto v = static_cast<std::int64_t>(mag);
  return neg_ ? -v : v;
}

}  // namespace kd::numeric
