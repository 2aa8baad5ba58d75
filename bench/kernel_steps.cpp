// Orbit steps per second on one thread, for comparing builds (native, and
// WebAssembly under Node): the fast kernel on single steps (no cycles to
// skip), the fast kernel on whole orbits of the level-4 seeds of the
// typical diagram (r 2.8 to 4, 500 columns, every fourth column), and the
// reference step. Whole orbits count 601 steps per seed, skipped or not.
// Times are the process's CPU time, which a busy machine disturbs less than
// the clock on the wall.
//
//   kernel_steps

#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include "diagram/orbit.h"
#include "numeric/extended.h"
#include "record/seed_steps.h"

namespace {

double seconds_since(std::clock_t t0) {
  return static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
}

void report(const char* what, double steps, double seconds, double sum) {
  std::printf("%-36s %8.1f M steps/s  (%.2f s, checksum %.17g)\n", what, steps / seconds / 1e6,
              seconds, sum);
}

}  // namespace

int main() {
  using kd::numeric::Extended;
  std::printf("fast kernel: %s\n", kd::orbit_fast_target());

  std::mt19937_64 rng(15);
  std::uniform_real_distribution<double> unit(0.0, 1.0), rs(2.8, 4.0);
  const std::size_t n = 100000;
  std::vector<double> x(n), y(n);
  for (double& v : x) v = unit(rng);

  double sum = 0;
  std::clock_t t0 = std::clock();
  const int rounds = 1000;
  for (int k = 0; k < rounds; ++k) {
    kd::orbit_fast_steps(rs(rng), x.data(), y.data(), n, 1);
    sum += y[k];
  }
  report("fast kernel, single steps", double{n} * rounds, seconds_since(t0), sum);

  std::vector<double> seeds;
  const float gen = kd::seed_step(4);
  for (double xa = 0.001; xa <= 1.0; xa = (Extended(xa) + Extended(gen)).to_double()) {
    seeds.push_back(xa);
  }
  std::vector<double> out(seeds.size());
  const int columns = 125;
  sum = 0;
  t0 = std::clock();
  for (int c = 0; c < columns; ++c) {
    const double r = 2.8 + 1.2 * c / columns;
    kd::orbit_fast_kernel(r, seeds.data(), out.data(), seeds.size());
    sum += out[static_cast<std::size_t>(c)];
  }
  report("fast kernel, level-4 whole orbits",
         static_cast<double>(seeds.size()) * columns * kd::kOrbitSteps, seconds_since(t0), sum);

  sum = 0;
  const std::size_t m = 2000000;
  t0 = std::clock();
  for (std::size_t i = 0; i < m; ++i) sum += kd::orbit_reference_step(3.7, x[i % n]);
  report("reference step", static_cast<double>(m), seconds_since(t0), sum);
  return 0;
}
