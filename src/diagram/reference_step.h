#pragma once

#include "numeric/extended.h"

namespace kd {

// One step of the map the reference way: (r*x)*(1-x) with extended
// intermediates, rounded to double. Inline, so the fast kernel's rare
// repairs need no call, which would cost it every vector register.
inline double reference_step(double r, double x) {
  const numeric::Extended ex(x);
  return ((numeric::Extended(r) * ex) * (numeric::Extended(1) - ex)).to_double();
}

}  // namespace kd
