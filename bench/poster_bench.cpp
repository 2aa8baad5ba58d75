// The poster, off screen, timed: kolvaro-replay --poster's computation on
// all cores, for r 2.8 to 4 over the default y range, best of N runs, and
// the peak memory of the whole run.
//
//   poster_bench [--width W] [--level L] [--repeat N]   (default 4000, 4, 3)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "diagram/orbit.h"
#include "diagram/poster.h"
#include "numeric/extended.h"
#include "os/peak_memory.h"
#include "record/beschreibung.h"
#include "record/seed_steps.h"

// Parses the options, fills one record and computes the same poster repeatedly, timing each run on
// the steady clock. Afterwards, outside the timing, it sums the poster's points and walks the
// seeds once to count them. The step total is columns times seeds times kOrbitSteps, and the rate
// divides it by the fastest run. Bad options or sizes end with status 2 before anything is
// computed.
int main(int argc, char** argv) {
  int width = 4000, level = 4, repeat = 3;
  for (int i = 1; i < argc; ++i) {
    // An option given last, without its value, matches no branch and so ends in the usage message.
    const bool value = i + 1 < argc;
    if (std::strcmp(argv[i], "--width") == 0 && value) {
      width = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--level") == 0 && value) {
      level = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--repeat") == 0 && value) {
      // At least one run, so that best holds a measured time when the steps are divided by it.
      repeat = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: poster_bench [--width W] [--level L] [--repeat N]\n");
      return 2;
    }
  }
  if (width < kd::kPosterMinWidth || width > kd::kPosterMaxWidth || !kd::is_level(level)) {
    std::fprintf(stderr, "poster_bench: width 100 to 16384, level 1 to 4\n");
    return 2;
  }
  kd::Beschreibung b{};
  b.ZStartwert = 2.8f;
  b.ZEndwert = 4.0f;
  b.ZAufloesung = 500;
  b.gen = kd::seed_step(level);
  b.Zyunten = 0.001f;
  b.Zyoben = 1.0f;
  double best = 0, worst = 0;
  long points = 0;
  kd::Poster poster;
  for (int run = 0; run < repeat; ++run) {
    const auto begin = std::chrono::steady_clock::now();
    poster = kd::compute_poster(b, width, kd::DiagramOptions{}, [](auto, auto) {});
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // The first run sets best outright, since its initial 0 would win every min.
    best = run == 0 ? s : std::min(best, s);
    worst = std::max(worst, s);
  }
  for (int x = 0; x < poster.width; ++x) {
    for (int y = 0; y < poster.height; ++y) points += poster.point(x, y);
  }
  int seeds = 0;
  // Each sum is formed in long double and rounded to double, because a count made by division
  // could differ by one where rounding decides the last seed.
  for (double xa = 0.001; xa <= 1.0;
       xa = static_cast<double>(static_cast<long double>(xa) + b.gen)) {
    ++seeds;
  }
  // The cast comes first so that the whole product is formed in double and cannot overflow int.
  const double steps = static_cast<double>(poster.width) * seeds * kd::kOrbitSteps;
  std::printf(
      "poster W %d, level %d, r 2.8-4: %d x %d pixels, %ld points; kernel %s, %u cores\n"
      "steps %.3g, best of %d %.3f s (slowest %.3f s), %.3g steps/s; peak memory %.1f MiB\n",
      width, level, poster.width, poster.height, points, kd::orbit_fast_target(),
      std::thread::hardware_concurrency(), steps, repeat, best, worst, steps / best,
      static_cast<double>(kd::platform::os::peak_memory_kib()) / 1024.0);
  return 0;
}
