// The orbit kernel for WebAssembly engines whose f64x2.relaxed_madd is a
// fused multiply-add (the page loads the module with it only where a product
// at start shows that it is: web/kernel_choice.js). It is the native
// kernel's (diagram/orbit_fast.cpp), two lanes a vector: each step
// y = RN53(RN64(RN64(r*x) * (1-x))) in double arithmetic,
//  - r*x exactly as ph + pl;
//  - 1 - x is exact as qh + ql for 2^-11 <= x < 1;
//  - the product of the two pairs to about 2^-100 with three fused steps;
// rounded once to double, which is the reference's double unless the
// product lies too near a midpoint between doubles. Lanes near one, or
// outside that range of x, are checked against the reference two steps
// later, and their orbits redone from there where it differs, so every lane
// gets the reference's bits. The same operations in the same order as
// natively, so the native kernel's bounds hold as they are.

#include <wasm_simd128.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "diagram/orbit.h"
#include "diagram/reference_step.h"

namespace kd {
namespace {

using V = v128_t;
constexpr int kLanes = 2;
// 1 +- 25/16384, the native kernel's window (see Step there).
constexpr double kWiden = 1 + 0x1.9p-10;
constexpr double kNarrow = 1 - 0x1.9p-10;
constexpr double kLowest = 0x1p-11;

inline V splat(double d) {
  return wasm_f64x2_splat(d);
}
// c - a*b, rounded once (where the engine fuses, which the page made sure of).
inline V neg_mul_add(V a, V b, V c) {
  return wasm_f64x2_relaxed_nmadd(a, b, c);
}
inline V mul_add(V a, V b, V c) {
  return wasm_f64x2_relaxed_madd(a, b, c);
}

// One step on both lanes; `flag` marks lanes whose result is not certain.
// The native step with its signs turned where WebAssembly has only c - a*b:
// -pl and zh - ph*qh are exact as well, so every rounding is the same.
// Without kCheckRange the caller knows every x lies in [2^-11, 1).
template <bool kCheckRange>
inline V step(V r, V x, V& flag) {
  const V one = splat(1.0);
  const V ph = wasm_f64x2_mul(r, x);
  const V minus_pl = neg_mul_add(r, x, ph);
  const V qh = wasm_f64x2_sub(one, x);
  const V ql = wasm_f64x2_sub(wasm_f64x2_sub(one, qh), x);
  const V zh = wasm_f64x2_mul(ph, qh);
  const V lo = neg_mul_add(minus_pl, qh, wasm_f64x2_mul(ph, ql));  // pl*qh + ph*ql
  const V t = wasm_f64x2_sub(lo, neg_mul_add(ph, qh, zh));         // (ph*qh - zh) + lo
  const V y = wasm_f64x2_add(zh, t);
  flag = wasm_f64x2_ne(mul_add(t, splat(kWiden), zh), mul_add(t, splat(kNarrow), zh));
  if (kCheckRange) {
    // min(x, 1 - x) < 2^-11 also sends x just under 1 to the reference
    // (rare); a NaN is flagged above, unequal to itself.
    flag = wasm_v128_or(flag, wasm_f64x2_lt(wasm_f64x2_pmin(x, qh), splat(kLowest)));
  }
  return y;
}

// The top of an interval [2^-11, top] inside [2^-11, 1) that the map sends
// into itself, or 0 if this r has none (as natively).
double invariant_top(double r) {
  if (!(r >= 1.001 && r <= 4.0)) return 0;
  const double top = r * 0.25 * (1 + 0x1p-30);
  if (!(top < 1 - 0x1p-20 && r * top * (1 - top) >= kLowest * (1 + 0x1p-20))) return 0;
  return top;
}

// Redoes the flagged lanes with the reference step.
inline V repair(double r, V x, V y, V flag) {
  if (wasm_i64x2_extract_lane(flag, 0) != 0) {
    y = wasm_f64x2_replace_lane(y, 0, reference_step(r, wasm_f64x2_extract_lane(x, 0)));
  }
  if (wasm_i64x2_extract_lane(flag, 1) != 0) {
    y = wasm_f64x2_replace_lane(y, 1, reference_step(r, wasm_f64x2_extract_lane(x, 1)));
  }
  return y;
}

inline V advance(double r, V vr, V x) {
  V flag;
  const V y = step<true>(vr, x, flag);
  return wasm_v128_any_true(flag) ? repair(r, x, y, flag) : y;
}

// The orbits interleaved in a block, a vector each. Measured under Node 20
// on x86-64 (kernel_steps_relaxed, whole orbits): eight beat two by half
// and four by a quarter; ten and twelve are as fast, sixteen slower.
constexpr int kOrbits = 8;
constexpr int kBlock = kOrbits * kLanes;

// Flagged steps are checked late, as natively: the orbits go on with the
// value each step has, and the flags of a step are looked at kLag steps
// later, when the branch on them no longer waits for the step's chain. A
// lane found wrong has its vector's steps redone from its input, kept in
// the ring for that. kLag 1, 2 and 3 measured alike.
constexpr int kLag = 2;
constexpr int kRing = 4;  // more than kLag steps kept, a power of two
struct Late {
  alignas(16) double input[kRing][kBlock];  // each step's values
  std::uint8_t flags[kRing][kOrbits];       // its flags: bit i for lane i
  bool any[kRing];                          // whether it has any
};

// Checks the flagged lanes of step `from` of a burst against the reference
// step; the orbits have gone on to step `upto`, whose inputs are in the
// ring too. Returns the vectors that went on from a wrong value, redone up
// to `upto` into `fixed`.
[[gnu::noinline]] std::uint32_t check(double r, V vr, Late& late, int from, int upto,
                                      double* fixed) {
  const double* in = late.input[from % kRing];
  const double* went = late.input[(from + 1) % kRing];
  std::uint32_t wrong = 0;
  for (int k = 0; k < kOrbits; ++k) {
    for (unsigned bits = late.flags[from % kRing][k]; bits != 0; bits &= bits - 1) {
      const int i = k * kLanes + std::countr_zero(bits);
      if (std::bit_cast<std::uint64_t>(reference_step(r, in[i])) !=
          std::bit_cast<std::uint64_t>(went[i])) {
        wrong |= 1u << k;
        break;
      }
    }
  }
  for (std::uint32_t redo = wrong; redo != 0; redo &= redo - 1) {
    const int k = std::countr_zero(redo);
    V y = advance(r, vr, wasm_v128_load(in + k * kLanes));
    // The steps after are redone too, so their flags no longer apply.
    for (int s = from + 1; s < upto; ++s) {
      late.flags[s % kRing][k] = 0;
      y = advance(r, vr, y);
    }
    wasm_v128_store(fixed + k * kLanes, y);
  }
  return wrong;
}

// `count` steps of the block's orbits.
template <bool kCheckRange>
inline void burst(double r, V vr, int count, Late& late, V (&x)[kOrbits]) {
  alignas(16) double fixed[kBlock];
  V v[kOrbits];
#pragma clang loop unroll(full)
  for (int k = 0; k < kOrbits; ++k) v[k] = x[k];
  auto fix = [&](std::uint32_t wrong) {
#pragma clang loop unroll(full)
    for (int k = 0; k < kOrbits; ++k) {
      if (wrong & (1u << k)) v[k] = wasm_v128_load(fixed + k * kLanes);
    }
  };
  for (int b = 0; b < count; ++b) {
    double* in = late.input[b % kRing];
    unsigned any = 0;
#pragma clang loop unroll(full)
    for (int k = 0; k < kOrbits; ++k) {
      wasm_v128_store(in + k * kLanes, v[k]);
      V f;
      v[k] = step<kCheckRange>(vr, v[k], f);
      const unsigned bits = wasm_i64x2_bitmask(f);
      late.flags[b % kRing][k] = static_cast<std::uint8_t>(bits);
      any |= bits;
    }
    late.any[b % kRing] = any != 0;
    const int from = b - kLag;
    if (from >= 0 && late.any[from % kRing]) [[unlikely]] {
      const std::uint32_t wrong = check(r, vr, late, from, b + 1, fixed);
      if (wrong != 0) [[unlikely]]
        fix(wrong);
    }
  }
  // The last steps' checks, with the values they went on to in the ring.
  double* last = late.input[count % kRing];
#pragma clang loop unroll(full)
  for (int k = 0; k < kOrbits; ++k) wasm_v128_store(last + k * kLanes, v[k]);
  for (int from = count > kLag ? count - kLag : 0; from < count; ++from) {
    if (late.any[from % kRing]) [[unlikely]] {
      const std::uint32_t wrong = check(r, vr, late, from, count, fixed);
      if (wrong != 0) [[unlikely]]
        fix(wrong);
    }
  }
#pragma clang loop unroll(full)
  for (int k = 0; k < kOrbits; ++k) x[k] = v[k];
}

void reference_column(double r, const double* seeds, double* out, std::size_t n, int steps) {
  for (std::size_t i = 0; i < n; ++i) {
    double x = seeds[i];
    for (int a = 0; a < steps; ++a) x = orbit_reference_step(r, x);
    out[i] = x;
  }
}

void orbit_column(double r, const double* seeds, double* out, std::size_t n, int steps) {
  // Far from 1 in size (or not finite), r would let products leave the
  // normal range; a negative r sends every orbit below 0 after one step,
  // where each step is the reference's anyway. Such columns come only from
  // zooms far off the diagram.
  if (!(r >= 0x1p-890 && r < 0x1p1000)) return reference_column(r, seeds, out, n, steps);
  const V vr = splat(r);
  // Bursts that start inside the invariant interval stay inside it, and
  // skip the range test.
  const double top = invariant_top(r);
  const V vlow = splat(kLowest);
  const V vtop = splat(top);
  alignas(16) double checkpoint[kBlock];
  int period[kBlock];  // 0 while a lane has not cycled
  // The last block, if the seeds do not fill it, runs on a copy padded
  // with the last seed, whose orbit the padding lanes repeat, so they never
  // keep the block from ending early; the extra results are thrown away.
  alignas(16) double padded[kBlock];
  alignas(16) double now[kBlock];
  Late late;
  std::memset(late.flags, 0, sizeof late.flags);
  for (std::size_t i = 0; i < n; i += kBlock) {
    const std::size_t count = std::min<std::size_t>(n - i, kBlock);
    for (std::size_t k = 0; k < kBlock; ++k) padded[k] = seeds[i + std::min(k, count - 1)];
    V x[kOrbits];
#pragma clang loop unroll(full)
    for (int k = 0; k < kOrbits; ++k) x[k] = wasm_v128_load(padded + k * kLanes);
    // The rounded map is deterministic: once a lane's value repeats a
    // checkpoint exactly, its orbit repeats with that period for ever, and
    // the last iterate follows from the period without iterating on.
    std::copy(padded, padded + kBlock, checkpoint);
    std::fill(period, period + kBlock, 0);
    int checkpoint_step = 0;
    int a = 0;
    bool all_cycled = false;
    while (a < steps && !all_cycled) {
      const int count_now = std::min(steps - a, 8);
      bool inside = top > 0;
      if (inside) {
        V in = wasm_i64x2_splat(-1);
#pragma clang loop unroll(full)
        for (int k = 0; k < kOrbits; ++k) {
          in = wasm_v128_and(in,
                             wasm_v128_and(wasm_f64x2_ge(x[k], vlow), wasm_f64x2_le(x[k], vtop)));
        }
        inside = wasm_i64x2_all_true(in);
      }
      if (inside) {
        burst<false>(r, vr, count_now, late, x);
      } else {
        burst<true>(r, vr, count_now, late, x);
      }
      a += count_now;
      if (a >= steps) break;
        // Every eighth step (a multiple of a period is a period too): which
        // lanes are back at their checkpoint? New checkpoints at steps 8, 16
        // and 32 catch orbits that settle early; then every 64 steps.
#pragma clang loop unroll(full)
      for (int k = 0; k < kOrbits; ++k) wasm_v128_store(now + k * kLanes, x[k]);
      const bool refresh = a == 8 || a == 16 || a == 32 || (a & 63) == 0;
      all_cycled = true;
      for (int l = 0; l < kBlock; ++l) {
        if (period[l] == 0 &&
            std::bit_cast<std::uint64_t>(now[l]) == std::bit_cast<std::uint64_t>(checkpoint[l])) {
          period[l] = a - checkpoint_step;
        }
        if (period[l] == 0) {
          all_cycled = false;
          if (refresh) checkpoint[l] = now[l];
        }
      }
      if (refresh) checkpoint_step = a;
    }
    if (all_cycled) {
      // Each lane needs (steps - a) mod period more steps; lanes that are
      // done stand still while the others finish.
      alignas(16) double left[kBlock];
      int most = 0;
      for (int l = 0; l < kBlock; ++l) {
        const int more = (steps - a) % period[l];
        left[l] = more;
        most = std::max(most, more);
      }
      for (int s = 0; s < most; ++s) {
#pragma clang loop unroll(full)
        for (int k = 0; k < kOrbits; ++k) {
          const V todo = wasm_f64x2_lt(splat(s), wasm_v128_load(left + k * kLanes));
          x[k] = wasm_v128_bitselect(advance(r, vr, x[k]), x[k], todo);
        }
      }
    }
#pragma clang loop unroll(full)
    for (int k = 0; k < kOrbits; ++k) wasm_v128_store(padded + k * kLanes, x[k]);
    std::copy(padded, padded + count, out + i);
  }
}

}  // namespace

void orbit_fast_kernel(double r, const double* seeds, double* out, std::size_t n) {
  orbit_column(r, seeds, out, n, kOrbitSteps);
}

void orbit_fast_steps(double r, const double* seeds, double* out, std::size_t n, int steps) {
  orbit_column(r, seeds, out, n, steps);
}

const char* orbit_fast_target() {
  return "WASM relaxed SIMD (fused)";
}

}  // namespace kd
