// The production orbit kernel. Each step y = RN53(RN64(RN64(r*x) * (1-x)))
// is done in double arithmetic with fused multiply-adds:
//  - r*x exactly as ph + pl;
//  - 1 - x is exact as qh + ql for 2^-11 <= x < 1;
//  - the product of the two pairs is had to about 2^-100 with three FMAs.
// The two roundings to 64 bits move the product by less than 3/4096 of a
// double ulp, so rounding it once to double gives the reference's double
// unless it lies that near a midpoint between doubles. Lanes near one, or
// outside that range of x, take that one step from the reference. So every
// lane gets the reference's bits.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "diagram/orbit_fast.cpp"
#include <algorithm>
#include <cmath>

#include "diagram/orbit.h"
#include "diagram/reference_step.h"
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
constexpr double kWiden = 1 + 0x1p-9;
constexpr double kNarrow = 1 - 0x1p-9;
constexpr double kLowest = 0x1p-11;

// One step on all lanes; `flag` marks lanes whose result is not certain.
// Few constants, so five of these chains fit the registers together.
// Without kCheckRange the caller knows every x lies in [2^-11, 1).
template <bool kCheckRange>
HWY_INLINE V Step(D d, V r, V x, M& flag) {
  const V one = hn::Set(d, 1.0);
  const V ph = hn::Mul(r, x);
  const V pl = hn::MulSub(r, x, ph);
  const V qh = hn::Sub(one, x);
  const V ql = hn::Sub(hn::Sub(one, qh), x);
  const V zh = hn::Mul(ph, qh);
  // The small terms are summed beside zh's error, not after it, so the
  // step's chain is one addition shorter than three FMAs in a row.
  const V lo = hn::MulAdd(pl, qh, hn::Mul(ph, ql));
  const V t = hn::Add(hn::MulSub(ph, qh, zh), lo);
  // Near a midpoint m of the double grid: m lies between zh + t scaled by
  // 1 - 2^-9 and by 1 + 2^-9, so the two roundings differ. m is at least
  // half a double ulp u (of m's binade) from zh, so |t| is nearly that, and
  // the window reaches 2^-10 u to either side. It has to cover the 64-bit
  // rounding of the product (2^-12 u) and that of r*x, which the product
  // here leaves out: half a 64-bit ulp of r*x, times 1 - x, is less than
  // 2^-64 of the product, 2^-11 u. Where the two agree, the product rounded
  // twice, as the reference does, gives the same double. (Rounding r*x to
  // 64 bits here, as the reference does, took four more instructions a
  // step and left the window as wide: ph a power of two with r*x just
  // below it has the grid of the binade below.)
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

// Redoes the flagged lanes with the reference step, inline: a call would
// make the caller spill every vector register around it. Each result goes
// into its lane from a register, not through memory, where a vector load of
// scalar stores would wait for them to leave the store buffer.
HWY_INLINE V Repair(D d, double r, V x, V y, M flag) {
  HWY_ALIGN double xs[kMaxLanes];
  hn::Store(x, d, xs);
  const V index = hn::Iota(d, 0.0);
  do {
    const intptr_t i = hn::FindFirstTrue(d, flag);
    const M lane = hn::Eq(index, hn::Set(d, static_cast<double>(i)));
    y = hn::IfThenElse(lane, hn::Set(d, reference_step(r, xs[i])), y);
    flag = hn::AndNot(lane, flag);
  } while (!hn::AllFalse(d, flag));
  return y;
}

HWY_INLINE V Advance(D d, double r, V vr, V x) {
  M flag;
  V y = Step<true>(d, vr, x, flag);
  if (HWY_UNLIKELY(!hn::AllFalse(d, flag))) y = Repair(d, r, x, y, flag);
  return y;
}

// The orbits interleaved in a block, each a vector variable of its own
// (vectors of sizeless types, as on SVE, cannot form arrays): KD_ORBITS(F)
// applies F to each one's number. Ten keep the FMA units busy through the
// step's chain (about 19 cycles): with AVX-512 8 are as fast and 5 and 12
// slower; with AVX2, whose 16 registers make ten spill, 5 are 20 % and 8
// 10 % slower.
#undef KD_ORBITS
#define KD_ORBITS(F) F(0) F(1) F(2) F(3) F(4) F(5) F(6) F(7) F(8) F(9)
constexpr int kOrbits = 10;

// `count` steps of the block's orbits.
#define KD_ORBIT_REF(k) , V& x##k
template <bool kCheckRange>
HWY_INLINE void Burst(D d, double r, V vr, int count KD_ORBITS(KD_ORBIT_REF)) {
  for (int b = 0; b < count; ++b) {
#define KD_STEP(k) \
  M f##k;          \
  V y##k = Step<kCheckRange>(d, vr, x##k, f##k);
    KD_ORBITS(KD_STEP)
    // One test for all: repairs are rare.
    M any = f0;
#define KD_ANY(k) any = hn::Or(any, f##k);
    KD_ORBITS(KD_ANY)
    if (HWY_UNLIKELY(!hn::AllFalse(d, any))) {
#define KD_REPAIR(k) \
  if (!hn::AllFalse(d, f##k)) y##k = Repair(d, r, x##k, y##k, f##k);
      KD_ORBITS(KD_REPAIR)
    }
#define KD_TAKE(k) x##k = y##k;
    KD_ORBITS(KD_TAKE)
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
  HWY_ALIGN double checkpoint[kOrbits * kMaxLanes];
  HWY_ALIGN double period[kOrbits * kMaxLanes];  // 0 while a lane has not cycled
  // The last block, if the seeds do not fill it, runs on a copy padded
  // with the last seed, whose orbit the padding lanes repeat, so they never
  // keep the block from ending early; the extra results are thrown away.
  // Filled in full below; zeroed as well, since GCC cannot see that on NEON.
  HWY_ALIGN double padded[kOrbits * kMaxLanes] = {};
  for (; i < n; i += kOrbits * lanes) {
    const size_t count = n - i < kOrbits * lanes ? n - i : kOrbits * lanes;
    const double* from = seeds + i;
    double* to = out + i;
    if (count < kOrbits * lanes) {
      for (size_t k = 0; k < kOrbits * lanes; ++k) {
        padded[k] = seeds[i + (k < count ? k : count - 1)];
      }
      from = padded;
      to = padded;
    }
    // The rounded map is deterministic: once a lane's value repeats a
    // checkpoint exactly, its orbit repeats with that period for ever, and
    // the last iterate follows from the period without iterating on. The
    // bookkeeping lives in memory, so the orbits keep the registers.
#define KD_LOAD(k)                         \
  V x##k = hn::LoadU(d, from + (k)*lanes); \
  hn::Store(x##k, d, checkpoint + (k)*lanes);
    KD_ORBITS(KD_LOAD)
    std::fill(period, period + kOrbits * lanes, 0.0);
    int checkpoint_step = 0;
    int a = 0;
    bool all_cycled = false;
    while (a < steps && !all_cycled) {
      const int burst = steps - a < 8 ? steps - a : 8;
      M inside = hn::FirstN(d, lanes);
#define KD_WITHIN(k) inside = hn::And(inside, within(x##k));
      if (top > 0) {
        KD_ORBITS(KD_WITHIN)
      }
#define KD_ARG(k) , x##k
      if (top > 0 && hn::AllTrue(d, inside)) {
        Burst<false>(d, r, vr, burst KD_ORBITS(KD_ARG));
      } else {
        Burst<true>(d, r, vr, burst KD_ORBITS(KD_ARG));
      }
      a += burst;
      if (a >= steps) break;
      // Every eighth step (a multiple of a period is a period too): which
      // lanes are back at their checkpoint?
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
#define KD_CHECK(k) check(k, x##k);
      KD_ORBITS(KD_CHECK)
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
#define KD_FINISH(k) finish(k, x##k);
      KD_ORBITS(KD_FINISH)
    }
#define KD_STORE(k) hn::StoreU(x##k, d, to + (k)*lanes);
    KD_ORBITS(KD_STORE)
    if (to == padded) std::copy(padded, padded + count, out + i);
  }
}

#undef KD_ORBIT_REF
#undef KD_STEP
#undef KD_ANY
#undef KD_REPAIR
#undef KD_TAKE
#undef KD_LOAD
#undef KD_WITHIN
#undef KD_ARG
#undef KD_CHECK
#undef KD_FINISH
#undef KD_STORE
#undef KD_ORBITS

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
