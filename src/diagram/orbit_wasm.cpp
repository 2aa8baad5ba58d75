// The orbit kernel for WebAssembly. The same step as the native kernel,
// y = RN53(RN64(RN64(r*x) * (1-x))), in double arithmetic, but WebAssembly
// has no fused multiply-add, so the two exact products come from Dekker's
// algorithm instead: each factor is split (Veltkamp, 2^27 + 1) into halves
// of 26 bits, whose products are exact, and the rounding error of a*b is
//   ((ah*bh - p) + ah*bl + al*bh) + al*bl      with p = RN(a*b),
// every operation exact as long as nothing overflows or underflows.
//  - r*x exactly as ph + pl;
//  - 1 - x is exact as qh + ql for 2^-11 <= x < 1;
//  - ph*qh exactly, plus pl*qh and ph*ql rounded: the product of the pairs to
//    about 2^-100. The two roundings to 64 bits move it by less than 3/4096
//    of a double ulp, so rounding it once to double gives the reference's
//    double unless it lies that near a midpoint between doubles.
// Lanes near a midpoint or outside that range of x take that step from the
// reference, as in the native kernel, whose certainty test this is. The column
// check keeps r where the splits cannot overflow (|r| < 2^990, so |ph| <
// 2^990 and qh <= 1) and the smallest product, 2^-890 * 2^-11 * 2^-11, far
// above the subnormals (Dekker needs exponents summing to >= -969).

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "diagram/orbit.h"
#include "numeric/bit_cast.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace kd {
namespace {

#if defined(__wasm_simd128__)

// Two doubles per vector; a mask is all ones or all zeros per lane.
struct Lanes {
  using V = v128_t;
  static constexpr std::size_t kCount = 2;
  static constexpr const char* kName = "WASM SIMD128";
  static V splat(double d) { return wasm_f64x2_splat(d); }
  static V load(const double* p) { return wasm_v128_load(p); }
  static void store(double* p, V v) { wasm_v128_store(p, v); }
  static void store_bits(std::uint64_t* p, V v) { wasm_v128_store(p, v); }
  static V add(V a, V b) { return wasm_f64x2_add(a, b); }
  static V sub(V a, V b) { return wasm_f64x2_sub(a, b); }
  static V mul(V a, V b) { return wasm_f64x2_mul(a, b); }
  static V lt(V a, V b) { return wasm_f64x2_lt(a, b); }
  static V ne(V a, V b) { return wasm_f64x2_ne(a, b); }
  static V pmin(V a, V b) { return wasm_f64x2_pmin(a, b); }  // b < a ? b : a
  static V bits_or(V a, V b) { return wasm_v128_or(a, b); }
  static V select(V mask, V yes, V no) { return wasm_v128_bitselect(yes, no, mask); }
  static bool any(V mask) { return wasm_v128_any_true(mask); }
};

#else

// Without SIMD128: one lane, kept as its bits so that the step reads the same.
struct Lanes {
  using V = std::uint64_t;
  static constexpr std::size_t kCount = 1;
  static constexpr const char* kName = "WASM scalar";
  static double f(V v) { return kd::bit_cast<double>(v); }
  static V v(double d) { return kd::bit_cast<V>(d); }
  static V mask(bool b) { return b ? ~V{0} : V{0}; }
  static V splat(double d) { return v(d); }
  static V load(const double* p) { return v(*p); }
  static void store(double* p, V x) { *p = f(x); }
  static void store_bits(std::uint64_t* p, V x) { *p = x; }
  static V add(V a, V b) { return v(f(a) + f(b)); }
  static V sub(V a, V b) { return v(f(a) - f(b)); }
  static V mul(V a, V b) { return v(f(a) * f(b)); }
  static V lt(V a, V b) { return mask(f(a) < f(b)); }
  static V ne(V a, V b) { return mask(f(a) != f(b)); }
  static V pmin(V a, V b) { return f(b) < f(a) ? b : a; }
  static V bits_or(V a, V b) { return a | b; }
  static V select(V m, V yes, V no) { return (yes & m) | (no & ~m); }
  static bool any(V m) { return m != 0; }
};

#endif

using L = Lanes;
using V = L::V;

constexpr double kWiden = 1 + 0x1p-9;
constexpr double kNarrow = 1 - 0x1p-9;
constexpr double kLowest = 0x1p-11;
constexpr double kSplitter = 0x1p27 + 1;

// a = hi + lo with 26 significant bits each (Veltkamp).
struct Split {
  V hi, lo;
};

inline Split split(V a) {
  const V g = L::mul(L::splat(kSplitter), a);
  const V hi = L::sub(g, L::sub(g, a));
  return {hi, L::sub(a, hi)};
}

// The exact rounding error of p = RN(a*b) (Dekker).
inline V product_error(Split a, Split b, V p) {
  V e = L::sub(L::mul(a.hi, b.hi), p);
  e = L::add(e, L::mul(a.hi, b.lo));
  e = L::add(e, L::mul(a.lo, b.hi));
  return L::add(e, L::mul(a.lo, b.lo));
}

// What stays the same for a whole column.
struct Column {
  double r;
  V vr;
  Split rs;
  explicit Column(double r_in) : r(r_in), vr(L::splat(r_in)), rs(split(L::splat(r_in))) {}
};

// One step on all lanes; `flag` marks lanes whose result is not certain.
inline V step(const Column& c, V x, V& flag) {
  const V one = L::splat(1.0);
  const V ph = L::mul(c.vr, x);
  const V pl = product_error(c.rs, split(x), ph);
  const V qh = L::sub(one, x);
  const V ql = L::sub(L::sub(one, qh), x);
  const V zh = L::mul(ph, qh);
  V t = product_error(split(ph), split(qh), zh);
  t = L::add(t, L::mul(pl, qh));
  t = L::add(t, L::mul(ph, ql));
  // Near a midpoint m of the double grid: m lies between zh + t scaled by
  // 1 - 2^-9 and by 1 + 2^-9, so the two roundings differ. m is at least
  // half a double ulp u (of m's binade) from zh, so |t| is nearly that, and
  // the window reaches 2^-10 u to either side. It has to cover the 64-bit
  // rounding of the product (2^-12 u) and that of r*x, which the product
  // here leaves out (less than 2^-11 u); the roundings in t and in scaling it move
  // the window by about 2^-50 u. zh + t lies between the two, so where they
  // agree it rounds to the same double, which the product rounded twice,
  // as the reference does, gives too.
  const V y = L::add(zh, L::mul(t, L::splat(kWiden)));
  flag = L::ne(y, L::add(zh, L::mul(t, L::splat(kNarrow))));
  // 2^-11 <= x < 1 keeps every product normal and the splits finite. The
  // test min(x, 1 - x) < 2^-11 also sends x just under 1 to the reference
  // (rare), and NaN, where y is NaN and unequal to itself anyway.
  flag = L::bits_or(flag, L::lt(L::pmin(x, qh), L::splat(kLowest)));
  return y;
}

// Redoes the flagged lanes with the reference step.
[[gnu::noinline]] V repair(const Column& c, V x, V y, V flag) {
  alignas(16) double xs[L::kCount];
  alignas(16) double ys[L::kCount];
  alignas(16) std::uint64_t fs[L::kCount];
  L::store(xs, x);
  L::store(ys, y);
  L::store_bits(fs, flag);
  for (std::size_t i = 0; i < L::kCount; ++i) {
    if (fs[i] != 0) ys[i] = orbit_reference_step(c.r, xs[i]);
  }
  return L::load(ys);
}

inline V advance(const Column& c, V x) {
  V flag;
  const V y = step(c, x, flag);
  return L::any(flag) ? repair(c, x, y, flag) : y;
}

// Two vectors at a time hide the latency of the step's chain; with more, a
// block waits longer for its last lane to cycle (measured: four lanes
// beat eight on whole orbits, if not on single steps).
constexpr std::size_t kVectors = 2;
constexpr std::size_t kBlock = kVectors * L::kCount;

// Runs one block of lanes `steps` steps in place. The rounded map is
// deterministic: once a lane's value repeats a checkpoint exactly, its
// orbit repeats with that period for ever, and the last iterate follows
// from the period without iterating on.
void orbit_block(const Column& c, double* lanes, int steps) {
  V x[kVectors];
  for (std::size_t k = 0; k < kVectors; ++k) x[k] = L::load(lanes + k * L::kCount);
  alignas(16) double checkpoint[kBlock];
  alignas(16) double now[kBlock];
  int period[kBlock] = {};  // 0 while a lane has not cycled
  std::copy(lanes, lanes + kBlock, checkpoint);
  int checkpoint_step = 0;
  int a = 0;
  bool all_cycled = false;
  while (a < steps && !all_cycled) {
    const int burst = std::min(steps - a, 8);
    for (int b = 0; b < burst; ++b) {
      V flag[kVectors];
      V y[kVectors];
      for (std::size_t k = 0; k < kVectors; ++k) y[k] = step(c, x[k], flag[k]);
      // One test for all: repairs are rare.
      V any_flag = flag[0];
      for (std::size_t k = 1; k < kVectors; ++k) any_flag = L::bits_or(any_flag, flag[k]);
      if (L::any(any_flag)) {
        for (std::size_t k = 0; k < kVectors; ++k) {
          if (L::any(flag[k])) y[k] = repair(c, x[k], y[k], flag[k]);
        }
      }
      for (std::size_t k = 0; k < kVectors; ++k) x[k] = y[k];
    }
    a += burst;
    if (a >= steps) break;
    // Every eighth step (a multiple of a period is a period too): which
    // lanes are back at their checkpoint? Checkpoints move on at steps 8, 16
    // and 32 (short transients), then every 64.
    for (std::size_t k = 0; k < kVectors; ++k) L::store(now + k * L::kCount, x[k]);
    const bool refresh = a == 8 || a == 16 || a == 32 || (a & 63) == 0;
    all_cycled = true;
    for (std::size_t l = 0; l < kBlock; ++l) {
      if (period[l] == 0 &&
          kd::bit_cast<std::uint64_t>(now[l]) == kd::bit_cast<std::uint64_t>(checkpoint[l])) {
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
    for (std::size_t l = 0; l < kBlock; ++l) {
      const int n = (steps - a) % period[l];
      left[l] = n;
      most = std::max(most, n);
    }
    for (int s = 0; s < most; ++s) {
      for (std::size_t k = 0; k < kVectors; ++k) {
        const V todo = L::lt(L::splat(s), L::load(left + k * L::kCount));
        x[k] = L::select(todo, advance(c, x[k]), x[k]);
      }
    }
  }
  for (std::size_t k = 0; k < kVectors; ++k) L::store(lanes + k * L::kCount, x[k]);
}

void orbit_column(double r, const double* seeds, double* out, std::size_t n, int steps) {
  // Far from 1 in size (or not finite), r would let products leave the
  // normal range or the splits overflow; such columns come only from zooms
  // far off the diagram.
  if (!(std::fabs(r) >= 0x1p-890 && std::fabs(r) < 0x1p990)) {
    for (std::size_t i = 0; i < n; ++i) {
      double x = seeds[i];
      for (int a = 0; a < steps; ++a) x = orbit_reference_step(r, x);
      out[i] = x;
    }
    return;
  }
  const Column c(r);
  for (std::size_t i = 0; i < n; i += kBlock) {
    // The last block is padded with a harmless seed, the extra lanes thrown away.
    alignas(16) double lanes[kBlock];
    const std::size_t count = std::min(n - i, kBlock);
    for (std::size_t k = 0; k < kBlock; ++k) lanes[k] = k < count ? seeds[i + k] : 0.5;
    orbit_block(c, lanes, steps);
    std::copy(lanes, lanes + count, out + i);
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
  return L::kName;
}

}  // namespace kd
