#pragma once

#include <cstddef>

#include "diagram/berechnung.h"

namespace kd::test {

// Four steps of the map in plain double for one seed in eight, NaN (an
// escaped orbit) for the rest: deterministic and cheap, with the real
// kernel's kinds of output (values in the range, beyond it, inf, NaN). The real kernels have
// differential tests of their own; a harness that runs the whole program many times a second uses
// this one.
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
