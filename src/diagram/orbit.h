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

// One step of the map, the reference way: (r*x)*(1-x) with extended
// intermediates, rounded to double.
double orbit_reference_step(double r, double x);

// The production kernel: the same bits as the reference, with SIMD on the
// best instruction set this CPU has (chosen at run time). A NaN seed gives a
// NaN, whose payload may differ from the reference's; the diagram never
// hands one over.
void orbit_fast_kernel(double r, const double* seeds, double* out, std::size_t n);

// The fast kernel over any number of steps, so single steps can be tested.
void orbit_fast_steps(double r, const double* seeds, double* out, std::size_t n, int steps);

// The instruction set the fast kernel runs on, for reports.
const char* orbit_fast_target();

}  // namespace kd
