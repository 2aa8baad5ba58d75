/*
 * Runs each orbit by itself, feeding every step's rounded double into the next.
 */
#include "diagram/orbit.h"
#include "diagram/reference_step.h"
#include "numeric/extended.h"

namespace kd {

using numeric::Extended;

double orbit_reference_step(double r, double x) {
  return reference_step(r, x);
}

double orbit_reference(double r, double seed) {
  const Extended er(r);
  const Extended one(1);
  double x = seed;
  double y = seed;
  for (int a = 0; a <= kOrbitSteps - 1; ++a) {
    const Extended ex(x);
    // With r = 4 and x = 0.25 this gives 1 * 0.75 = 0.75.
    y = ((er * ex) * (one - ex)).to_double();
    x = y;
  }
  return y;
}

void orbit_reference_kernel(double r, const double* seeds, double* out, std::size_t n) {
  // Each seed is read before its result is written, so out may be seeds itself.
  for (std::size_t i = 0; i < n; ++i) out[i] = orbit_reference(r, seeds[i]);
}

}  // namespace kd
