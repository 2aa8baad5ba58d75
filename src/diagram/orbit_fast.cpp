// The production orbit kernel. Each step y = RN53(RN64(RN64(r*x) * (1-x)))
// is done in double arithmetic with fused multiply-adds:
//  - r*x exactly as ph + pl;
//  - 1 - x is exact as qh + ql for 2^-11 <= x < 1;
//  - the product of the two pairs is had to about 2^-100 with three FMAs.
// The two roundings to 64 bits move the product by less than 3/4096 of a
// double ulp, so rounding it once to double gives the reference's double
// unless it lies that near a midpoint between doubles. Lanes near one, or
// outside that range of x, are checked against the reference a little
// later, and their orbits redone from there where it differs. So every
// lane gets the reference's bits.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "diagram/orbit_fast.cpp"
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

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
// 1 +- 25/16384: see Step.
constexpr double kWiden = 1 + 0x1.9p-10;
constexpr double kNarrow = 1 - 0x1.9p-10;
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
  // zh + t rounded once is the reference's double unless the product lies
  // too near a midpoint m of the double grid for the roundings the
  // reference does; then it is the likelier of the two. Near m, m lies
  // between zh + t scaled by 1 - 25/16384 and by 1 + 25/16384, so their
  // roundings differ: m is at least half its grid's ulp g from zh, so |t|
  // is nearly that, and the window reaches 3.12/4096 g to either side. It
  // has to cover the 64-bit rounding of the product (1/4096 g) and that of
  // r*x, which the product here leaves out: half a 64-bit ulp of r*x, times
  // 1 - x, is less than 2^-64 of the product, 2/4096 g. That leaves 4 % for
  // the roundings in t (about 2^-53 g) and for |t| short of g/2 by the
  // 3/4096 g. Where the two agree, the product rounded twice, as the
  // reference does, gives the same double. (Rounding r*x to 64 bits here,
  // as the reference does, took four more instructions a step and left the
  // window as wide: ph a power of two with r*x just below it has the grid
  // of the binade below.)
  const V y = hn::Add(zh, t);
  flag = hn::Ne(hn::MulAdd(t, hn::Set(d, kWiden), zh), hn::MulAdd(t, hn::Set(d, kNarrow), zh));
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

// Flagged steps are checked late. A branch on the flags of the step just
// taken waits for the end of that step's chain of operations, and by then
// the processor has fetched far ahead, all of it thrown away when the
// branch goes the unlikely way, in one step of eight (about 150 cycles
// each time). So the orbits go on with the value each step has, which
// the reference gives too for five flagged lanes in six, and the flags of
// a step are looked at kLag steps later, long known: a branch on them that
// goes the unlikely way costs little, and the check itself holds nothing
// up. A lane found wrong has its vector's steps redone from its input,
// kept in the ring for that. kLag 2 was the fastest: with AVX-512 1 and 3
// took 2 % longer, 5 1 %.
constexpr int kLag = 2;
constexpr int kRing = 4;  // more than kLag steps kept, a power of two
struct Late {
  HWY_ALIGN double input[kRing][kOrbits * kMaxLanes];  // each step's values
  uint8_t flags[kRing][kOrbits][8];                    // its flags' mask bits
  bool any[kRing];                                     // whether it has any
};

// The flags of vector k at step `from` of a burst, as a word: bit i for
// lane i.
HWY_INLINE uint64_t FlagWord(const Late& late, int from, int k, size_t lanes) {
  uint64_t bits = 0;
  for (size_t byte = 0; byte < (lanes + 7) / 8; ++byte) {
    bits |= uint64_t{late.flags[from % kRing][k][byte]} << (8 * byte);
  }
  return bits;
}

// Checks the flagged lanes of step `from` of a burst against the reference
// step; the orbits have gone on to step `upto`, whose inputs are in the
// ring too. Returns the vectors that went on from a wrong value, redone
// up to `upto` into `fixed`. The check is done lane by lane: its branches
// follow flags known for a while, and nothing waits for its result.
HWY_INLINE uint32_t Check(D d, double r, V vr, Late& late, int from, int upto, double* fixed) {
  const size_t lanes = hn::Lanes(d);
  const double* in = late.input[from % kRing];
  const double* went = late.input[(from + 1) % kRing];
  uint32_t which = 0;
  for (int k = 0; k < kOrbits; ++k) which |= uint32_t{FlagWord(late, from, k, lanes) != 0} << k;
  uint32_t wrong = 0;
  while (which != 0) {
    const int k = std::countr_zero(which);
    which &= which - 1;
    for (uint64_t bits = FlagWord(late, from, k, lanes); bits != 0; bits &= bits - 1) {
      const size_t i = k * lanes + static_cast<size_t>(std::countr_zero(bits));
      if (std::bit_cast<uint64_t>(reference_step(r, in[i])) != std::bit_cast<uint64_t>(went[i])) {
        wrong |= 1u << k;
        break;
      }
    }
  }
  for (uint32_t redo = wrong; redo != 0; redo &= redo - 1) {
    const int k = std::countr_zero(redo);
    V y = Advance(d, r, vr, hn::Load(d, in + k * lanes));
    // The steps after are redone too, so their flags no longer apply.
    for (int s = from + 1; s < upto; ++s) {
      std::memset(late.flags[s % kRing][k], 0, sizeof late.flags[0][0]);
      y = Advance(d, r, vr, y);
    }
    hn::Store(y, d, fixed + k * lanes);
  }
  return wrong;
}

// `count` steps of the block's orbits.
#define KD_ORBIT_REF(k) , V& x##k
template <bool kCheckRange>
HWY_INLINE void Burst(D d, double r, V vr, int count, Late& late KD_ORBITS(KD_ORBIT_REF)) {
  const size_t lanes = hn::Lanes(d);
  HWY_ALIGN double fixed[kOrbits * kMaxLanes];
  // Copies, so that the compiler keeps them in registers.
#define KD_COPY(k) V v##k = x##k;
  KD_ORBITS(KD_COPY)
#define KD_FIX(k) \
  if (wrong & (1u << (k))) v##k = hn::Load(d, fixed + (k)*lanes);
  for (int b = 0; b < count; ++b) {
    double* in = late.input[b % kRing];
#define KD_STEP(k)                             \
  hn::Store(v##k, d, in + (k)*lanes);          \
  M f##k;                                      \
  v##k = Step<kCheckRange>(d, vr, v##k, f##k); \
  hn::StoreMaskBits(d, f##k, late.flags[b % kRing][k]);
    KD_ORBITS(KD_STEP)
    M any = f0;
#define KD_ANY(k) any = hn::Or(any, f##k);
    KD_ORBITS(KD_ANY)
    late.any[b % kRing] = !hn::AllFalse(d, any);
    const int from = b - kLag;
    if (from >= 0 && HWY_UNLIKELY(late.any[from % kRing])) {
      const uint32_t wrong = Check(d, r, vr, late, from, b + 1, fixed);
      if (HWY_UNLIKELY(wrong != 0)) {
        KD_ORBITS(KD_FIX)
      }
    }
  }
  // The last steps' checks, with the values they went on to in the ring.
  double* last = late.input[count % kRing];
#define KD_KEEP(k) hn::Store(v##k, d, last + (k)*lanes);
  KD_ORBITS(KD_KEEP)
  for (int from = count > kLag ? count - kLag : 0; from < count; ++from) {
    if (HWY_UNLIKELY(late.any[from % kRing])) {
      const uint32_t wrong = Check(d, r, vr, late, from, count, fixed);
      if (HWY_UNLIKELY(wrong != 0)) {
        KD_ORBITS(KD_FIX)
      }
    }
  }
#define KD_BACK(k) x##k = v##k;
  KD_ORBITS(KD_BACK)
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
  Late late;
  std::memset(late.flags, 0, sizeof late.flags);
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
        Burst<false>(d, r, vr, burst, late KD_ORBITS(KD_ARG));
      } else {
        Burst<true>(d, r, vr, burst, late KD_ORBITS(KD_ARG));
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
#undef KD_COPY
#undef KD_FIX
#undef KD_KEEP
#undef KD_BACK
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
