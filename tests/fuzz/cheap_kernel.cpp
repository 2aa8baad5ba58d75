#include "cheap_kernel.h"

#include <algorithm>
#include <limits>

namespace kd::test {

namespace {

constexpr std::size_t kKept = 8;  // one seed in this many keeps its value

}  // namespace

void cheap_orbit_kernel(double r, const double* seeds, double* out, std::size_t n) {
  // Most orbits "escape": mapping every seed to its row would cost the
  // harness more than everything else, and adds nothing a few do not.
  std::fill(out, out + n, std::numeric_limits<double>::quiet_NaN());
  for (std::size_t i = 0; i < n; i += kKept) {
    double x = seeds[i];
    for (int k = 0; k < 4; ++k) x = r * x * (1.0 - x);
    out[i] = x;
  }
}

CheapDiagrams::CheapDiagrams() : saved_(default_diagram_options()) {
  default_diagram_options() = DiagramOptions{cheap_orbit_kernel, 1};
}

CheapDiagrams::~CheapDiagrams() {
  default_diagram_options() = saved_;
}

}  // namespace kd::test
