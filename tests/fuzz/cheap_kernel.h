#pragma once

#include <cstddef>

#include "diagram/berechnung.h"

namespace kd::test {

// A few steps of the map in plain double: deterministic and cheap, with the
// real kernel's kinds of output (values in the range, values beyond it,
// escaped orbits up to inf and NaN). The real kernels have differential
// tests of their own; a harness that runs the whole program many times a
// second uses this one.
void cheap_orbit_kernel(double r, const double* seeds, double* out, std::size_t n);

// While it lives, the menu computes with the cheap kernel on one worker.
class CheapDiagrams {
 public:
  CheapDiagrams();
  ~CheapDiagrams();
  CheapDiagrams(const CheapDiagrams&) = delete;
  CheapDiagrams& operator=(const CheapDiagrams&) = delete;

 private:
  DiagramOptions saved_;
};

}  // namespace kd::test
