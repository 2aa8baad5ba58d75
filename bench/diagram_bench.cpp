// Whole diagrams, headless, timed: the production kernel on all cores and
// on one core, the scalar reference on one core, and a plain inexact SIMD
// loop on all cores as the hardware's yardstick.
//
//   diagram_bench [--no-reference]     (the reference takes about a minute)

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "diagram/berechnung.h"
#include "diagram/orbit.h"
#include "gfx/graphics.h"
#include "input/mouse.h"
#include "numeric/extended.h"
#include "platform/machine.h"
#include "record/beschreibung.h"
#include "record/seed_steps.h"
#include "yardstick.h"

namespace {

kd::Beschreibung record(float start, float end, int level) {
  kd::Beschreibung b{};
  b.ZStartwert = start;
  b.ZEndwert = end;
  b.ZAufloesung = 500;
  b.ZGenauigkeit = static_cast<std::int16_t>(level);
  b.gen = kd::seed_step(level);
  b.Zyunten = 0.001f;
  b.Zyoben = 1.0f;
  return b;
}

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

std::uint64_t checksum(const kd::platform::Framebuffer& fb) {
  std::uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < 640 * 480; ++i) h = (h ^ fb.data()[i]) * 1099511628211ull;
  return h;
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

long peak_memory_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const bool reference = !(argc > 1 && std::strcmp(argv[1], "--no-reference") == 0);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::printf("kernel %s, %u cores; steps per second (ratios to the reference)\n",
              kd::orbit_fast_target(), cores);
  std::printf("%-10s %5s %12s %9s %12s %9s %12s %12s %9s %8s  %s\n", "r", "level", "steps", "all s",
              "all st/s", "one s", "one st/s", "ref st/s", "yard st/s", "all/yard", "checksum");
  const std::pair<float, float> ranges[] = {{2.8f, 4.0f}, {1.0f, 4.0f}};
  for (auto [start, end] : ranges) {
    for (int level = 1; level <= 4; ++level) {
      kd::Beschreibung b = record(start, end, level);
      const std::vector<double> rs = column_rs(b);
      const std::vector<double> s = seeds(b.gen);
      const double steps = static_cast<double>(rs.size()) * s.size() * kd::kOrbitSteps;
      Run all = diagram(b, kd::DiagramOptions{kd::orbit_fast_kernel, 0});
      Run one = diagram(b, kd::DiagramOptions{kd::orbit_fast_kernel, 1});
      Run ref{0, one.sum};
      if (reference) ref = diagram(b, kd::DiagramOptions{kd::orbit_reference_kernel, 1});
      const double yard = yardstick(rs, s, cores);
      const bool equal = all.sum == one.sum && one.sum == ref.sum;
      char label[32];
      std::snprintf(label, sizeof(label), "%.1f-%.1f", start, end);
      std::printf("%-10s %5d %12.4g %9.4f %12.4g %9.3f %12.4g %12.4g %9.4g %8.2f  %016llx%s\n",
                  label, level, steps, all.seconds, steps / all.seconds, one.seconds,
                  steps / one.seconds, reference ? steps / ref.seconds : 0.0, steps / yard,
                  yard / all.seconds, static_cast<unsigned long long>(all.sum),
                  equal ? "" : "  MISMATCH");
      if (reference) {
        std::printf("%-10s %5s   all/ref %.1fx   one/ref %.1fx\n", "", "",
                    ref.seconds / all.seconds, ref.seconds / one.seconds);
      }
      std::fflush(stdout);
      if (!equal) return 1;
    }
  }
  std::printf("peak memory: %ld KiB\n", peak_memory_kib());
  return 0;
}
