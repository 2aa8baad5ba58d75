#pragma once

#include <cstddef>

namespace kd_bench {

// The best plain exact port, as a second yardstick: the reference's long
// double arithmetic with four orbits interleaved. Exact only where long
// double is the x87 format.
bool x87_available();
void x87_kernel(double r, const double* seeds, double* out, std::size_t n);

}  // namespace kd_bench
