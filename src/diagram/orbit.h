#pragma once

#include <cstddef>

namespace kd {

inline constexpr int kOrbitSteps = 601;

// The 601st iterate of x -> r*x*(1-x) from seed, each step evaluated with
// extended-precision intermediates and rounded to double. This is the
// oracle every faster kernel must match bit for bit.
double orbit_reference(double r, double seed);

// Fills out[i] with the 601st iterate from seeds[i] for one r.
using OrbitKernel = void (*)(double r, const double* seeds, double* out, std::size_t n);

void orbit_reference_kernel(double r, const double* seeds, double* out, std::size_t n);

}  // namespace kd
