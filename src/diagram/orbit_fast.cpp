// The production orbit kernel. Each step y = RN53(RN64(RN64(r*x) * (1-x)))
// is done in double arithmetic with fused multiply-adds:
//  - r*x exactly as ph + pl; RN64 of it is ph plus pl rounded to the 64-bit
//    grid of ph's binade, which adding and subtracting 1.5 * 2^(E-11) does
//    (ties to even included);
//  - 1 - x is exact as qh + ql for 2^-11 <= x < 1;
//  - the product of the two pairs is had to about 2^-100 with three FMAs,
//    and rounding it once to double gives the double-rounded result unless
//    it lies within half a 64-bit ulp of a midpoint between doubles.
// Lanes near a midpoint, outside that range of x, or where a power of two
// makes the binade ambiguous, take that one step from the reference. So
// every lane gets the reference's bits.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "diagram/orbit_fast.cpp"
#include <algorithm>
#include <cmath>

#include "diagram/orbit.h"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace kd {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// Every step by the reference: for columns the fast step cannot take.
void ReferenceColumn(double r, const double* seeds, double* out, size_t n, int steps) {
  for (size_t i = 0; i < n; ++i) {
    double x = seeds[i];
    for (int a = 0; a < steps; ++a) x = orbit_reference_step(r, x);
    out[i] = x;
  }
}

#if HWY_NATIVE_FMA

using D = hn::ScalableTag<double>;
using DU = hn::RebindToUnsigned<D>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

constexpr size_t kMaxLanes = HWY_MAX_BYTES / sizeof(double);
constexpr std::uint64_t kExponent = 0x7FF0000000000000ull;
// Exponent field of ph minus these bits is 1.5 * 2^(E-11).
constexpr std::uint64_t kGridOffset = (std::uint64_t{11} << 52) - (std::uint64_t{1} << 51);
constexpr double kWiden = 1 + 0x1p-9;
constexpr double kNarrow = 1 - 0x1p-9;
constexpr double kLowest = 0x1p-11;

// One step on all lanes; `flag` marks lanes whose result is not certain.
// Few constants, so five of these chains fit the registers together.
// Without kCheckRange the caller knows every x lies in [2^-11, 1).
template <bool kCheckRange>
HWY_INLINE V Step(D d, V r, V x, M& flag) {
  const DU du;
  const V one = hn::Set(d, 1.0);
  const V ph = hn::Mul(r, x);
  const V pl = hn::MulSub(r, x, ph);
  // 1.5 * 2^(E-11) for ph in [2^E, 2^(E+1)): its exponent field minus 11,
  // plus the half bit of the mantissa.
  const auto ph_exp = hn::And(hn::BitCast(du, ph), hn::Set(du, kExponent));
  const V c = hn::BitCast(d, hn::Sub(ph_exp, hn::Set(du, kGridOffset)));
  const V al = hn::Sub(hn::Add(pl, c), c);
  const V qh = hn::Sub(one, x);
  const V ql = hn::Sub(hn::Sub(one, qh), x);
  const V zh = hn::Mul(ph, qh);
  V t = hn::MulSub(ph, qh, zh);
  t = hn::MulAdd(ph, ql, t);
  // al, the longest chain, comes last, so the step's latency is shorter.
  t = hn::MulAdd(al, qh, t);
  // Near a midpoint m of the double grid: m lies between zh + t scaled by
  // 1 - 2^-9 and by 1 + 2^-9, so the two roundings differ. m is at least
  // half a double ulp u (of m's binade) from zh, so |t| is nearly that, and
  // the window reaches 2^-10 u to either side. It has to cover the 64-bit
  // rounding of the product (2^-12 u), and, where ph is a power of two and
  // r*x lies just below it, the 64-bit grid of the binade above that al was
  // rounded to (2^-11 u more). Where the two agree, the product rounded
  // twice, as the reference does, gives the same double.
  const V y = hn::MulAdd(t, hn::Set(d, kWiden), zh);
  flag = hn::Ne(y, hn::MulAdd(t, hn::Set(d, kNarrow), zh));
  if (kCheckRange) {
    // With r in the range OrbitColumn checks, 2^-11 <= x < 1 keeps ph and y
    // normal and far from overflow. The test min(x, 1 - x) < 2^-11 also
    // sends x just under 1 to the reference (rare), and NaN, where 1 - x is
    // NaN too.
    flag = hn::Or(flag, hn::Lt(hn::Min(x, qh), hn::Set(d, kLowest)));
  }
  return y;
}

// The top of an interval [2^-11, top] inside [2^-11, 1) that the map sends
// into itself, or 0 if this r has none. The map is concave, so its least
// value on the interval is at an end, and its greatest is at most r/4; the
// margins dwarf the roundings.
double InvariantTop(double r) {
  if (!(r >= 1.001 && r <= 4.0)) return 0;
  const double top = r * 0.25 * (1 + 0x1p-30);
  if (!(top < 1 - 0x1p-20 && r * top * (1 - top) >= kLowest * (1 + 0x1p-20))) return 0;
  return top;
}

// Redoes the flagged lanes with the reference step.
HWY_NOINLINE V Repair(D d, double r, V x, V y, M flag) {
  HWY_ALIGN double xs[kMaxLanes];
  HWY_ALIGN double ys[kMaxLanes];
  HWY_ALIGN double fs[kMaxLanes];
  hn::Store(x, d, xs);
  hn::Store(y, d, ys);
  hn::Store(hn::IfThenElseZero(flag, hn::Set(d, 1.0)), d, fs);
  const size_t n = hn::Lanes(d);
  for (size_t i = 0; i < n; ++i) {
    if (fs[i] != 0) ys[i] = orbit_reference_step(r, xs[i]);
  }
  return hn::Load(d, ys);
}

HWY_INLINE V Advance(D d, double r, V vr, V x) {
  M flag;
  V y = Step<true>(d, vr, x, flag);
  if (HWY_UNLIKELY(!hn::AllFalse(d, flag))) y = Repair(d, r, x, y, flag);
  return y;
}

// `count` steps of five vectors of orbits.
template <bool kCheckRange>
HWY_INLINE void Burst(D d, double r, V vr, int count, V& x0, V& x1, V& x2, V& x3, V& x4) {
  for (int b = 0; b < count; ++b) {
    M f0, f1, f2, f3, f4;
    V y0 = Step<kCheckRange>(d, vr, x0, f0);
    V y1 = Step<kCheckRange>(d, vr, x1, f1);
    V y2 = Step<kCheckRange>(d, vr, x2, f2);
    V y3 = Step<kCheckRange>(d, vr, x3, f3);
    V y4 = Step<kCheckRange>(d, vr, x4, f4);
    // One test for all five: repairs are rare.
    if (HWY_UNLIKELY(!hn::AllFalse(d, hn::Or(hn::Or(hn::Or(hn::Or(f0, f1), f2), f3), f4)))) {
      if (!hn::AllFalse(d, f0)) y0 = Repair(d, r, x0, y0, f0);
      if (!hn::AllFalse(d, f1)) y1 = Repair(d, r, x1, y1, f1);
      if (!hn::AllFalse(d, f2)) y2 = Repair(d, r, x2, y2, f2);
      if (!hn::AllFalse(d, f3)) y3 = Repair(d, r, x3, y3, f3);
      if (!hn::AllFalse(d, f4)) y4 = Repair(d, r, x4, y4, f4);
    }
    x0 = y0;
    x1 = y1;
    x2 = y2;
    x3 = y3;
    x4 = y4;
  }
}

void OrbitColumn(double r, const double* seeds, double* out, size_t n, int steps) {
  // Far from 1 in size (or not finite), r would let products leave the
  // normal range; a negative r sends every orbit below 0 after one step,
  // where each step is the reference's anyway. Such columns come only from
  // zooms far off the diagram.
  if (!(r >= 0x1p-890 && r < 0x1p1000)) return ReferenceColumn(r, seeds, out, n, steps);
  const D d;
  const size_t lanes = hn::Lanes(d);
  const V vr = hn::Set(d, r);
  // Bursts that start inside the invariant interval stay inside it, and
  // skip the range test.
  const double top = InvariantTop(r);
  const V vtop = hn::Set(d, top);
  auto within = [&](V x) { return hn::And(hn::Ge(x, hn::Set(d, kLowest)), hn::Le(x, vtop)); };
  size_t i = 0;
  // Five independent orbits at a time hide the latency of the step's chain
  // (measured: 3 or 6 are slower, 4 is 6 % slower).
  HWY_ALIGN double checkpoint[5 * kMaxLanes];
  HWY_ALIGN double period[5 * kMaxLanes];  // 0 while a lane has not cycled
  for (; i + 5 * lanes <= n; i += 5 * lanes) {
    V x0 = hn::LoadU(d, seeds + i + 0 * lanes);
    V x1 = hn::LoadU(d, seeds + i + 1 * lanes);
    V x2 = hn::LoadU(d, seeds + i + 2 * lanes);
    V x3 = hn::LoadU(d, seeds + i + 3 * lanes);
    V x4 = hn::LoadU(d, seeds + i + 4 * lanes);
    // The rounded map is deterministic: once a lane's value repeats a
    // checkpoint exactly, its orbit repeats with that period for ever, and
    // the last iterate follows from the period without iterating on. The
    // bookkeeping lives in memory, so the orbits keep the registers.
    hn::Store(x0, d, checkpoint + 0 * lanes);
    hn::Store(x1, d, checkpoint + 1 * lanes);
    hn::Store(x2, d, checkpoint + 2 * lanes);
    hn::Store(x3, d, checkpoint + 3 * lanes);
    hn::Store(x4, d, checkpoint + 4 * lanes);
    std::fill(period, period + 5 * lanes, 0.0);
    int checkpoint_step = 0;
    int a = 0;
    bool all_cycled = false;
    while (a < steps && !all_cycled) {
      const int burst = steps - a < 8 ? steps - a : 8;
      if (top > 0 &&
          hn::AllTrue(
              d, hn::And(hn::And(hn::And(hn::And(within(x0), within(x1)), within(x2)), within(x3)),
                         within(x4)))) {
        Burst<false>(d, r, vr, burst, x0, x1, x2, x3, x4);
      } else {
        Burst<true>(d, r, vr, burst, x0, x1, x2, x3, x4);
      }
      a += burst;
      if (a >= steps) break;
      // Every eighth step (a multiple of a period is a period too): which
      // lanes are back at their checkpoint? (No arrays of vectors: sizeless
      // vector types, as on SVE, cannot form them.)
      const DU du;
      const V since = hn::Set(d, static_cast<double>(a - checkpoint_step));
      // New checkpoints at steps 8, 16 and 32 catch orbits that settle
      // early; then every 64 steps, a window for periods up to 64.
      const bool refresh = a == 8 || a == 16 || a == 32 || (a & 63) == 0;
      bool all = true;
      auto check = [&](int k, V xk) {
        double* cp = checkpoint + k * lanes;
        double* per = period + k * lanes;
        const V c = hn::Load(d, cp);
        V p = hn::Load(d, per);
        const M back = hn::RebindMask(d, hn::Eq(hn::BitCast(du, xk), hn::BitCast(du, c)));
        const M before = hn::Gt(p, hn::Zero(d));
        p = hn::IfThenElse(hn::AndNot(before, back), since, p);
        hn::Store(p, d, per);
        const M cycled = hn::Or(before, back);
        all = all && hn::AllTrue(d, cycled);
        if (refresh) hn::Store(hn::IfThenElse(cycled, c, xk), d, cp);
      };
      check(0, x0);
      check(1, x1);
      check(2, x2);
      check(3, x3);
      check(4, x4);
      if (refresh) checkpoint_step = a;
      all_cycled = all;
    }
    if (all_cycled) {
      // Each lane needs (steps - a) mod period more steps; lanes that are
      // done stand still while the others finish.
      HWY_ALIGN double left[kMaxLanes];
      auto finish = [&](int k, V& xk) {
        int most = 0;
        for (size_t l = 0; l < lanes; ++l) {
          const int p = static_cast<int>(period[k * lanes + l]);
          left[l] = static_cast<double>((steps - a) % p);
          most = left[l] > most ? static_cast<int>(left[l]) : most;
        }
        const V todo = hn::Load(d, left);
        for (int s = 0; s < most; ++s) {
          const V y = Advance(d, r, vr, xk);
          xk = hn::IfThenElse(hn::Lt(hn::Set(d, static_cast<double>(s)), todo), y, xk);
        }
      };
      finish(0, x0);
      finish(1, x1);
      finish(2, x2);
      finish(3, x3);
      finish(4, x4);
    }
    hn::StoreU(x0, d, out + i + 0 * lanes);
    hn::StoreU(x1, d, out + i + 1 * lanes);
    hn::StoreU(x2, d, out + i + 2 * lanes);
    hn::StoreU(x3, d, out + i + 3 * lanes);
    hn::StoreU(x4, d, out + i + 4 * lanes);
  }
  for (; i < n; i += lanes) {
    // The tail: padded with a harmless seed, the extra lanes thrown away.
    // Filled in full below; zeroed as well, since GCC cannot see that on NEON.
    HWY_ALIGN double buf[kMaxLanes] = {};
    const size_t count = n - i < lanes ? n - i : lanes;
    for (size_t k = 0; k < lanes; ++k) buf[k] = k < count ? seeds[i + k] : 0.5;
    V x = hn::Load(d, buf);
    for (int a = 0; a < steps; ++a) x = Advance(d, r, vr, x);
    hn::Store(x, d, buf);
    for (size_t k = 0; k < count; ++k) out[i + k] = buf[k];
  }
}

#else

// Without a fused multiply-add the trick has no exact products: the
// reference does the work.
void OrbitColumn(double r, const double* seeds, double* out, size_t n, int steps) {
  ReferenceColumn(r, seeds, out, n, steps);
}

#endif

const char* TargetName() {
  return hwy::TargetName(HWY_TARGET);
}

}  // namespace HWY_NAMESPACE
}  // namespace kd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kd {

HWY_EXPORT(OrbitColumn);
HWY_EXPORT(TargetName);

void orbit_fast_kernel(double r, const double* seeds, double* out, std::size_t n) {
  HWY_DYNAMIC_DISPATCH(OrbitColumn)(r, seeds, out, n, kOrbitSteps);
}

void orbit_fast_steps(double r, const double* seeds, double* out, std::size_t n, int steps) {
  HWY_DYNAMIC_DISPATCH(OrbitColumn)(r, seeds, out, n, steps);
}

const char* orbit_fast_target() {
  return HWY_DYNAMIC_DISPATCH(TargetName)();
}

}  // namespace kd
#endif
