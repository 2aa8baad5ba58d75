// The hardware's yardstick: the same orbits in plain double precision with
// SIMD, not exact, only to show what the machine can do.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "yardstick.cpp"
#include "yardstick.h"

#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace kd_bench {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

double PlainOrbits(double r, const double* seeds, size_t n, int steps) {
  const hn::ScalableTag<double> d;
  const size_t lanes = hn::Lanes(d);
  const auto vr = hn::Set(d, r);
  const auto one = hn::Set(d, 1.0);
  auto sum = hn::Zero(d);
  size_t i = 0;
  for (; i + 4 * lanes <= n; i += 4 * lanes) {
    auto x0 = hn::LoadU(d, seeds + i), x1 = hn::LoadU(d, seeds + i + lanes);
    auto x2 = hn::LoadU(d, seeds + i + 2 * lanes), x3 = hn::LoadU(d, seeds + i + 3 * lanes);
    for (int a = 0; a < steps; ++a) {
      x0 = hn::Mul(hn::Mul(vr, x0), hn::Sub(one, x0));
      x1 = hn::Mul(hn::Mul(vr, x1), hn::Sub(one, x1));
      x2 = hn::Mul(hn::Mul(vr, x2), hn::Sub(one, x2));
      x3 = hn::Mul(hn::Mul(vr, x3), hn::Sub(one, x3));
    }
    sum = hn::Add(sum, hn::Add(hn::Add(x0, x1), hn::Add(x2, x3)));
  }
  double total = hn::GetLane(hn::SumOfLanes(d, sum));
  for (; i < n; ++i) {
    double x = seeds[i];
    for (int a = 0; a < steps; ++a) x = r * x * (1 - x);
    total += x;
  }
  return total;
}

}  // namespace HWY_NAMESPACE
}  // namespace kd_bench
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kd_bench {
HWY_EXPORT(PlainOrbits);
double plain_orbits(double r, const double* seeds, size_t n, int steps) {
  return HWY_DYNAMIC_DISPATCH(PlainOrbits)(r, seeds, n, steps);
}
}  // namespace kd_bench
#endif
