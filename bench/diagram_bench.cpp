// Whole diagrams, headless, timed: the production kernel on all cores and
// on one core, and two exact yardsticks: the scalar reference on one core,
// and the plain x87 port with four interleaved orbits on one core and on
// all cores. A plain inexact SIMD loop on all cores and on one core shows
// what the hardware does without exactness. The checksums of all exact runs must agree.
//
//   diagram_bench [--no-reference] [--repeat N] [--target NAME]
//     --no-reference  skips the reference (about a minute)
//     --repeat N      times each run N times and keeps the fastest
//     --target NAME   the fast kernel and the yardstick on that compiled
//                     target only (AVX2, AVX3, ...)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "diagram/berechnung.h"
#include "diagram/orbit.h"
#include "diagram_record.h"
#include "gfx/graphics.h"
#include "input/mouse.h"
#include "machine/machine.h"
#include "numeric/extended.h"
#include "os/peak_memory.h"
#include "record/beschreibung.h"
#include "record/seed_steps.h"
#include "target_select.h"
#include "x87_orbits.h"
#include "yardstick.h"

namespace {

using kd::bench::checksum;
using kd::bench::record;

// Columns and seeds exactly as the diagram has them.
std::vector<double> column_rs(const kd::Beschreibung& b) {
  std::vector<double> rs;
  const double multi =
      (kd::numeric::Extended(b.ZEndwert) - kd::numeric::Extended(b.ZStartwert)).to_double();
  const auto step = kd::numeric::Extended(multi) / kd::numeric::Extended(int{b.ZAufloesung});
  for (double r = b.ZStartwert; r <= b.ZEndwert;) {
    rs.push_back(r);
    r = (kd::numeric::Extended(r) + step).to_double();
  }
  return rs;
}

std::vector<double> seeds(float gen) {
  std::vector<double> s;
  for (double xa = 0.001; xa <= 1.0;
       xa = (kd::numeric::Extended(xa) + kd::numeric::Extended(gen)).to_double()) {
    s.push_back(xa);
  }
  return s;
}

struct Run {
  double seconds = 0;
  std::uint64_t sum = 0;
};

Run diagram(kd::Beschreibung b, const kd::DiagramOptions& options) {
  kd::platform::Machine m;
  kd::platform::MachineScope scope(m);
  kd::ResetMouseLayer();
  kd::gfx::setvideomode(kd::gfx::kVres16Color);
  auto t0 = std::chrono::steady_clock::now();
  kd::Berechnung(b, options);
  auto t1 = std::chrono::steady_clock::now();
  return Run{std::chrono::duration<double>(t1 - t0).count(), checksum(m.fb)};
}

double yardstick(const std::vector<double>& rs, const std::vector<double>& s, unsigned threads) {
  std::atomic<std::size_t> next{0};
  std::atomic<long long> sink{0};
  auto t0 = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      double local = 0;
      for (std::size_t i; (i = next.fetch_add(1)) < rs.size();) {
        local += kd_bench::plain_orbits(rs[i], s.data(), s.size(), kd::kOrbitSteps);
      }
      sink += static_cast<long long>(local);
    });
  }
  for (auto& t : pool) t.join();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

// The fastest of `repeat` runs, and the slowest over the fastest.
struct Timed {
  Run best;
  double spread = 1;
};

template <typename F>
Timed fastest(int repeat, F&& run) {
  Timed t{run(), 1};
  double slowest = t.best.seconds;
  for (int i = 1; i < repeat; ++i) {
    Run r = run();
    slowest = std::max(slowest, r.seconds);
    if (r.seconds < t.best.seconds) t.best = r;
  }
  t.spread = slowest / t.best.seconds;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  bool reference = true;
  int repeat = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-reference") == 0) {
      reference = false;
    } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--target") == 0 && i + 1 < argc) {
      if (!kd_bench::select_target(argv[++i])) return 2;
    } else {
      std::fprintf(stderr, "usage: diagram_bench [--no-reference] [--repeat N] [--target NAME]\n");
      return 2;
    }
  }
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const bool x87 = kd_bench::x87_available();
  std::printf("kernel %s, %u cores; steps per second; best of %d (spread: slowest/best)\n",
              kd::orbit_fast_target(), cores, repeat);
  std::printf(
      "%-8s %5s %9s %8s %10s %6s %8s %10s %10s %10s %10s %10s %10s %7s %7s %7s %9s %9s  %s\n", "r",
      "level", "steps", "all s", "all st/s", "spread", "one s", "one st/s", "ref st/s", "x87 one",
      "x87 all", "yard st/s", "yard one", "one/ref", "one/x87", "all/x87", "all/yard", "one/yard",
      "checksum");
  const std::pair<float, float> ranges[] = {{2.8f, 4.0f}, {1.0f, 4.0f}};
  for (auto [start, end] : ranges) {
    for (int level = 1; level <= kd::kLevels; ++level) {
      kd::Beschreibung b = record(start, end, level);
      const std::vector<double> rs = column_rs(b);
      const std::vector<double> s = seeds(b.gen);
      const double steps = static_cast<double>(rs.size()) * s.size() * kd::kOrbitSteps;
      auto timed = [&](kd::OrbitKernel kernel, unsigned threads) {
        return fastest(repeat, [&] { return diagram(b, kd::DiagramOptions{kernel, threads}); });
      };
      const Timed all = timed(kd::orbit_fast_kernel, 0);
      const Timed one = timed(kd::orbit_fast_kernel, 1);
      Run ref{0, one.best.sum};
      if (reference) ref = diagram(b, kd::DiagramOptions{kd::orbit_reference_kernel, 1});
      Timed x87_one{{0, one.best.sum}, 1}, x87_all{{0, one.best.sum}, 1};
      if (x87) {
        x87_one = timed(kd_bench::x87_kernel, 1);
        x87_all = timed(kd_bench::x87_kernel, 0);
      }
      const Timed yard = fastest(repeat, [&] { return Run{yardstick(rs, s, cores), 0}; });
      // On one core too: on a busy machine one thread keeps its core more
      // often than fifteen keep theirs.
      const Timed yard_one = fastest(repeat, [&] { return Run{yardstick(rs, s, 1), 0}; });
      const bool equal = all.best.sum == one.best.sum && one.best.sum == ref.sum &&
                         x87_one.best.sum == ref.sum && x87_all.best.sum == ref.sum;
      auto rate = [&](double seconds) { return seconds > 0 ? steps / seconds : 0.0; };
      auto ratio = [](double slow, double fast) { return slow > 0 ? slow / fast : 0.0; };
      char label[32];
      std::snprintf(label, sizeof(label), "%.1f-%.1f", start, end);
      std::printf(
          "%-8s %5d %9.3g %8.4f %10.3g %6.2f %8.3f %10.3g %10.3g %10.3g %10.3g %10.3g %10.3g %7.1f "
          "%7.2f %7.2f %9.3f %9.3f  %016llx%s\n",
          label, level, steps, all.best.seconds, rate(all.best.seconds), all.spread,
          one.best.seconds, rate(one.best.seconds), rate(ref.seconds), rate(x87_one.best.seconds),
          rate(x87_all.best.seconds), rate(yard.best.seconds), rate(yard_one.best.seconds),
          ratio(ref.seconds, one.best.seconds), ratio(x87_one.best.seconds, one.best.seconds),
          ratio(x87_all.best.seconds, all.best.seconds), ratio(yard.best.seconds, all.best.seconds),
          ratio(yard_one.best.seconds, one.best.seconds),
          static_cast<unsigned long long>(all.best.sum), equal ? "" : "  MISMATCH");
      std::fflush(stdout);
      if (!equal) return 1;
    }
  }
  std::printf("peak memory: %ld KiB\n", kd::platform::os::peak_memory_kib());
  return 0;
}
