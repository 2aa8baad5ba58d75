#include "x87_orbits.h"

#include "diagram/orbit.h"
#include "numeric/extended.h"

namespace kd_bench {

bool x87_available() {
  return kd::numeric::kHardwareExtended;
}

// Each step as the reference does it, (r*x)*(1-x) in long double rounded to
// double; four orbits at a time, so the FPU works on one while the others
// wait for their results.
void x87_kernel(double r, const double* seeds, double* out, std::size_t n) {
  const long double er = r;
  const long double one = 1;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    double x0 = seeds[i], x1 = seeds[i + 1], x2 = seeds[i + 2], x3 = seeds[i + 3];
    for (int a = 0; a < kd::kOrbitSteps; ++a) {
      const long double e0 = x0, e1 = x1, e2 = x2, e3 = x3;
      x0 = static_cast<double>((er * e0) * (one - e0));
      x1 = static_cast<double>((er * e1) * (one - e1));
      x2 = static_cast<double>((er * e2) * (one - e2));
      x3 = static_cast<double>((er * e3) * (one - e3));
    }
    out[i] = x0;
    out[i + 1] = x1;
    out[i + 2] = x2;
    out[i + 3] = x3;
  }
  for (; i < n; ++i) {
    double x = seeds[i];
    for (int a = 0; a < kd::kOrbitSteps; ++a) {
      const long double e = x;
      x = static_cast<double>((er * e) * (one - e));
    }
    out[i] = x;
  }
}

}  // namespace kd_bench
