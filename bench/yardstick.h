#pragma once

#include <cstddef>

namespace kd_bench {

// Iterates every seed `steps` times in plain doubles; returns a sum so the
// work cannot be optimised away.
double plain_orbits(double r, const double* seeds, std::size_t n, int steps);

}  // namespace kd_bench
