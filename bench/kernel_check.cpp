// Long checks and profiles of the orbit kernel, too slow for the test suite.
//
//   kernel_check [--target NAME] MODE ...
//                                  (--target: runs the profiles on one
//                                  compiled target, e.g. AVX2 or AVX3)
//   kernel_check orbits            every orbit of both level-4 diagrams (r 2.8-4
//                                  and 1-4, resolution 500), fast against the
//                                  reference, on every compiled target
//   kernel_check steps [N]         N random single steps (default 2e8) on
//                                  every compiled target
//   kernel_check column R [SEEDS]  one column at r = R with the level-4 seeds,
//                                  for a profile (valgrind --tool=callgrind)
//   kernel_check merge START END   how many steps merging bit-identical
//                                  orbits would save, beyond the cycle
//                                  shortcut, on a level-4 diagram
//   kernel_check balance START END [THREADS]
//                                  times each work item of a level-4 diagram
//                                  on one thread, then plays the workers'
//                                  queue with items of a column and of 1040
//                                  seeds: busiest thread over the mean
//   kernel_check rows              time of a row from the table and by the
//                                  formula, per value
//   kernel_check diagram LEVEL START END [THREADS [null]]
//                                  one whole diagram at resolution 500 (one
//                                  thread unless told), timed, for a profile;
//                                  with "null" a kernel that only copies the
//                                  seeds, to time the work around the kernel

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "diagram/berechnung.h"
#include "diagram/orbit.h"
#include "diagram/rows.h"
#include "gfx/graphics.h"
#include "hwy/targets.h"
#include "input/mouse.h"
#include "machine/machine.h"
#include "numeric/extended.h"
#include "record/seed_steps.h"
#include "target_select.h"

namespace {

using kd::numeric::Extended;

bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

unsigned cores() {
  return std::max(1u, std::thread::hardware_concurrency());
}

// Runs body(i) for i in [0, n) on every core.
template <typename F>
void parallel_for(std::size_t n, F&& body) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < cores(); ++t) {
    pool.emplace_back([&] {
      for (std::size_t i; (i = next.fetch_add(1)) < n;) body(i);
    });
  }
  for (std::thread& t : pool) t.join();
}

// The diagram's columns and seeds for resolution 500 at level 4.
std::vector<double> column_rs(float start, float end) {
  std::vector<double> rs;
  const double multi = (Extended(end) - Extended(start)).to_double();
  const Extended step = Extended(multi) / Extended(500);
  for (double r = start; r <= end;) {
    rs.push_back(r);
    r = (Extended(r) + step).to_double();
  }
  return rs;
}

std::vector<double> level4_seeds() {
  std::vector<double> s;
  for (double xa = 0.001; xa <= 1.0; xa = (Extended(xa) + Extended(0.0001f)).to_double()) {
    s.push_back(xa);
  }
  return s;
}

// Calls check() with each compiled target this CPU has selected in turn.
template <typename F>
void on_every_target(F&& check) {
  for (std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    check(hwy::TargetName(target));
  }
  hwy::SetSupportedTargetsForTest(0);
}

int check_orbits() {
  const std::vector<double> seeds = level4_seeds();
  std::vector<double> rs = column_rs(2.8f, 4.0f);
  const std::vector<double> more = column_rs(1.0f, 4.0f);
  rs.insert(rs.end(), more.begin(), more.end());
  std::vector<double> ref(rs.size() * seeds.size());
  parallel_for(rs.size(), [&](std::size_t c) {
    kd::orbit_reference_kernel(rs[c], seeds.data(), ref.data() + c * seeds.size(), seeds.size());
  });
  std::printf("%zu orbits of %d steps (%zu columns x %zu seeds)\n", ref.size(), kd::kOrbitSteps,
              rs.size(), seeds.size());
  int failures = 0;
  on_every_target([&](const char* name) {
    std::atomic<std::size_t> mismatches{0};
    parallel_for(rs.size(), [&](std::size_t c) {
      std::vector<double> fast(seeds.size());
      kd::orbit_fast_kernel(rs[c], seeds.data(), fast.data(), seeds.size());
      for (std::size_t i = 0; i < seeds.size(); ++i) {
        if (!same(fast[i], ref[c * seeds.size() + i])) {
          if (mismatches++ < 5) std::printf("  r=%a seed=%a\n", rs[c], seeds[i]);
        }
      }
    });
    std::printf("%-8s %zu mismatches\n", name, mismatches.load());
    failures += mismatches != 0;
  });
  return failures == 0 ? 0 : 1;
}

int check_steps(double count) {
  constexpr std::size_t kBlock = 4096;
  const std::size_t blocks = static_cast<std::size_t>(count / kBlock) + 1;
  std::printf("%zu random single steps per target\n", blocks * kBlock);
  int failures = 0;
  on_every_target([&](const char* name) {
    std::atomic<std::size_t> mismatches{0};
    parallel_for(blocks, [&](std::size_t block) {
      std::mt19937_64 rng(block);
      // Most r where the diagram lives, some anywhere; x mostly in (0, 1).
      std::uniform_real_distribution<double> diagram_r(2.8, 4.0), any_r(0.0, 4.5);
      std::uniform_real_distribution<double> unit(0.0, 1.0), wide(-0.5, 1.5);
      const double r = block % 4 == 0 ? any_r(rng) : diagram_r(rng);
      std::vector<double> x(kBlock), fast(kBlock);
      for (std::size_t i = 0; i < kBlock; ++i) x[i] = i % 16 == 0 ? wide(rng) : unit(rng);
      kd::orbit_fast_steps(r, x.data(), fast.data(), kBlock, 1);
      for (std::size_t i = 0; i < kBlock; ++i) {
        if (!same(fast[i], kd::orbit_reference_step(r, x[i]))) {
          if (mismatches++ < 5) std::printf("  r=%a x=%a\n", r, x[i]);
        }
      }
    });
    std::printf("%-8s %zu mismatches\n", name, mismatches.load());
    failures += mismatches != 0;
  });
  return failures == 0 ? 0 : 1;
}

int profile_column(double r, std::size_t count) {
  std::vector<double> seeds = level4_seeds();
  if (count < seeds.size()) seeds.resize(count);
  std::vector<double> out(seeds.size());
  kd::orbit_fast_kernel(r, seeds.data(), out.data(), seeds.size());
  double sum = 0;
  for (double y : out) sum += y;
  std::printf("%s r=%g %zu seeds: sum %.17g\n", kd::orbit_fast_target(), r, seeds.size(), sum);
  return 0;
}

// Lanes a block of the kernel has: five vectors of 2, 4 or 8 doubles (and,
// for comparison, three and four vectors of 8).
constexpr std::array<std::size_t, 5> kBlockWidths = {10, 20, 24, 32, 40};

// Simulates the kernel's cycle shortcut per orbit (checkpoints at 8, 16, 32,
// then every 64 steps, compared every 8) and counts, every 8 steps, the
// distinct values among the orbits still running: the steps a kernel that
// merged equal orbits would still have to do.
int merge_potential(float start, float end) {
  const std::vector<double> rs = column_rs(start, end);
  const std::vector<double> seeds = level4_seeds();
  std::atomic<long long> running_steps{0}, distinct_steps{0}, once_steps{0};
  std::array<std::atomic<long long>, kBlockWidths.size()> block_steps{};
  parallel_for(rs.size(), [&](std::size_t c) {
    std::vector<double> x = seeds, next(seeds.size()), cp = seeds;
    std::vector<char> cycled(seeds.size(), 0), merged(seeds.size(), 0);
    std::vector<double> alive;
    long long running = 0, distinct = 0, once = 0;
    std::vector<int> detected(seeds.size(), kd::kOrbitSteps);
    for (int a = 0; a < kd::kOrbitSteps;) {
      alive.clear();
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!cycled[i]) alive.push_back(x[i]);
      }
      std::sort(alive.begin(), alive.end());
      const auto unique = std::unique(alive.begin(), alive.end()) - alive.begin();
      const int burst = std::min(8, kd::kOrbitSteps - a);
      running += static_cast<long long>(alive.size()) * burst;
      for (std::size_t i = 0; i < x.size(); ++i) once += !cycled[i] && !merged[i] ? burst : 0;
      distinct += static_cast<long long>(unique) * burst;
      kd::orbit_fast_steps(rs[c], x.data(), next.data(), x.size(), burst);
      x.swap(next);
      a += burst;
      const bool refresh = a == 8 || a == 16 || a == 32 || (a & 63) == 0;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!cycled[i] && same(x[i], cp[i])) {
          cycled[i] = 1;
          detected[i] = a;
        }
        if (refresh && !cycled[i]) cp[i] = x[i];
      }
      if (a == 8) {
        // Merged once: each value's first orbit runs on, the others stop.
        std::vector<std::pair<double, std::size_t>> order;
        for (std::size_t i = 0; i < x.size(); ++i) order.emplace_back(x[i], i);
        std::sort(order.begin(), order.end());
        for (std::size_t k = 1; k < order.size(); ++k) {
          if (same(order[k].first, order[k - 1].first)) merged[order[k].second] = 1;
        }
      }
    }
    // Blocks of 5 vectors of 4 or 8 lanes within items of 1040 seeds run
    // until all their lanes have cycled.
    for (std::size_t w = 0; w < kBlockWidths.size(); ++w) {
      long long blocks = 0;
      const std::size_t width = kBlockWidths[w];
      for (std::size_t item = 0; item < seeds.size(); item += 1040) {
        const std::size_t stop = std::min(seeds.size(), item + 1040);
        for (std::size_t b = item; b < stop; b += width) {
          const std::size_t e = std::min(stop, b + width);
          blocks += static_cast<long long>(e - b) *
                    *std::max_element(detected.begin() + b, detected.begin() + e);
        }
      }
      block_steps[w] += blocks;
    }
    running_steps += running;
    distinct_steps += distinct;
    once_steps += once;
  });
  const double nominal = static_cast<double>(rs.size()) * seeds.size() * kd::kOrbitSteps;
  std::printf(
      "r %g-%g: nominal %.4g steps, with the cycle shortcut %.4g (%.1f %%), "
      "merged as well %.4g (%.1f %% fewer than the shortcut alone)\n",
      start, end, nominal, static_cast<double>(running_steps),
      100.0 * static_cast<double>(running_steps) / nominal, static_cast<double>(distinct_steps),
      100.0 * (1 - static_cast<double>(distinct_steps) / static_cast<double>(running_steps)));
  for (std::size_t w = 0; w < kBlockWidths.size(); ++w) {
    const double b = static_cast<double>(block_steps[w]);
    std::printf("  in blocks of %zu lanes: %.4g (%.1f %%)\n", kBlockWidths[w], b,
                100.0 * b / nominal);
  }
  std::printf("  merged once after step 8: %.4g (%.1f %% fewer)\n", static_cast<double>(once_steps),
              100.0 * (1 - static_cast<double>(once_steps) / static_cast<double>(running_steps)));
  return 0;
}

// The busiest of `threads` workers over the mean, each taking the next item
// in order when it is free.
double busiest_over_mean(const std::vector<double>& costs, unsigned threads) {
  std::vector<double> busy(threads, 0.0);
  double total = 0;
  for (double c : costs) {
    *std::min_element(busy.begin(), busy.end()) += c;
    total += c;
  }
  return *std::max_element(busy.begin(), busy.end()) / (total / threads);
}

int balance(float start, float end, unsigned threads) {
  const std::vector<double> rs = column_rs(start, end);
  const std::vector<double> seeds = level4_seeds();
  constexpr std::size_t kItem = 1040;
  std::vector<double> items, columns;
  std::vector<double> out(kItem);
  for (double r : rs) {
    double column = 0;
    for (std::size_t i = 0; i < seeds.size(); i += kItem) {
      const std::size_t n = std::min(kItem, seeds.size() - i);
      const auto t0 = std::chrono::steady_clock::now();
      kd::orbit_fast_kernel(r, seeds.data() + i, out.data(), n);
      const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      items.push_back(t);
      column += t;
    }
    columns.push_back(column);
  }
  std::printf(
      "r %g-%g, %u threads: busiest over mean %.3f with a column an item, %.3f with "
      "%zu seeds an item\n",
      start, end, threads, busiest_over_mean(columns, threads), busiest_over_mean(items, threads),
      kItem);
  return 0;
}

int time_rows() {
  kd::Beschreibung b{};
  b.ZAufloesung = 500;
  b.Zyunten = 0.001f;
  b.Zyoben = 1.0f;
  const kd::RowMap rows(b);
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> ys(1 << 20);
  for (double& y : ys) y = unit(rng);
  auto per_value = [&](auto&& row) {
    long sum = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int pass = 0; pass < 10; ++pass) {
      for (double y : ys) sum += row(y);
    }
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("  (sum %ld) ", sum);
    return std::chrono::duration<double>(t1 - t0).count() / (10.0 * ys.size()) * 1e9;
  };
  const double table = per_value([&](double y) { return rows.row(y); });
  const double formula = per_value([&](double y) { return rows.row_by_formula(y); });
  std::printf("\nrow from the table %.1f ns, by the formula %.1f ns\n", table, formula);
  return 0;
}

void null_kernel(double, const double* seeds, double* out, std::size_t n) {
  std::copy(seeds, seeds + n, out);
}

int profile_diagram(int level, float start, float end, unsigned threads, bool null) {
  if (!kd::is_level(level)) return 2;
  kd::Beschreibung b{};
  b.ZStartwert = start;
  b.ZEndwert = end;
  b.ZAufloesung = 500;
  b.ZGenauigkeit = static_cast<std::int16_t>(level);
  b.gen = kd::seed_step(level);
  b.Zyunten = 0.001f;
  b.Zyoben = 1.0f;
  kd::platform::Machine m;
  kd::platform::MachineScope scope(m);
  kd::ResetMouseLayer();
  kd::gfx::setvideomode(kd::gfx::kVres16Color);
  const auto t0 = std::chrono::steady_clock::now();
  kd::Berechnung(b, kd::DiagramOptions{null ? null_kernel : kd::orbit_fast_kernel, threads});
  const auto t1 = std::chrono::steady_clock::now();
  std::uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < 640 * 480; ++i) h = (h ^ m.fb.data()[i]) * 1099511628211ull;
  std::printf("%s level %d r %g-%g: %.4f s, checksum %016llx\n", kd::orbit_fast_target(), level,
              start, end, std::chrono::duration<double>(t1 - t0).count(),
              static_cast<unsigned long long>(h));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--target") {
    if (!kd_bench::select_target(argv[2])) return 2;
    argv += 2;
    argc -= 2;
  }
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "orbits") return check_orbits();
  if (mode == "steps") return check_steps(argc > 2 ? std::atof(argv[2]) : 2e8);
  if (mode == "column" && argc > 2) {
    return profile_column(std::atof(argv[2]),
                          argc > 3 ? static_cast<std::size_t>(std::atol(argv[3])) : SIZE_MAX);
  }
  if (mode == "rows") return time_rows();
  if (mode == "balance" && argc > 3) {
    return balance(static_cast<float>(std::atof(argv[2])), static_cast<float>(std::atof(argv[3])),
                   argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : cores());
  }
  if (mode == "merge" && argc > 3) {
    return merge_potential(static_cast<float>(std::atof(argv[2])),
                           static_cast<float>(std::atof(argv[3])));
  }
  if (mode == "diagram" && argc > 4) {
    return profile_diagram(std::atoi(argv[2]), static_cast<float>(std::atof(argv[3])),
                           static_cast<float>(std::atof(argv[4])),
                           argc > 5 ? static_cast<unsigned>(std::atoi(argv[5])) : 1,
                           argc > 6 && std::string(argv[6]) == "null");
  }
  std::fprintf(stderr,
               "usage: kernel_check [--target NAME] orbits | steps [N] | column R [SEEDS] |"
               " diagram LEVEL START END [THREADS]\n");
  return 2;
}
