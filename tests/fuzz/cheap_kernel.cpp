#include "cheap_kernel.h"

namespace kd::test {

void cheap_orbit_kernel(double r, const double* seeds, double* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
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
