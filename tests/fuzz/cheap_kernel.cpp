#include "cheap_kernel.h"

#include <limits>

namespace kd::test {

namespace {

constexpr std::size_t kKept = 8;  // one seed in this many keeps its value

}  // namespace

void cheap_orbit_kernel(double r, const double* seeds, double* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    double x = seeds[i];
    for (int k = 0; k < 4; ++k) x = r * x * (1.0 - x);
    // Most orbits "escape": mapping every seed to its row would cost the
    // harness more than everything else, and adds nothing a few do not.
    out[i] = i % kKept == 0 ? x : std::numeric_limits<double>::quiet_NaN();
  }
}

CheapDiagrams::CheapDiagrams() : saved_(default_diagram_options()) {
  default_diagram_options() = DiagramOptions{cheap_orbit_kernel, 1};
}

CheapDiagrams::~CheapDiagrams() {
  default_diagram_options() = saved_;
}

}  // namespace kd::test
