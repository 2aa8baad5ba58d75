// The whole diagrams of diagram_bench (resolution 500, r 2.8-4 and 1-4,
// accuracy 1 to 4) drawn by the fast kernel, and their checksums, the same
// as diagram_bench's, so a build's pictures can be held against the native
// ones without the yardsticks' time: on one thread, and on one worker per
// core where the build has threads.
//
//   diagram_sums
//   node [--experimental-wasm-relaxed-simd] build-web/st/bench/diagram_sums[_relaxed].js
//   (built by tools/web_build.sh st --target diagram_sums diagram_sums_relaxed)

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "diagram/berechnung.h"
#include "diagram/orbit.h"
#include "diagram_record.h"
#include "gfx/graphics.h"
#include "input/mouse.h"
#include "machine/machine.h"
#include "record/beschreibung.h"
#include "record/seed_steps.h"

namespace {

using kd::bench::checksum;
using kd::bench::record;

void draw(float start, float end, int level, unsigned threads) {
  kd::platform::Machine m;
  kd::platform::MachineScope scope(m);
  kd::ResetMouseLayer();
  kd::gfx::setvideomode(kd::gfx::kVres16Color);
  const auto t0 = std::chrono::steady_clock::now();
  kd::Beschreibung b = record(start, end, level);
  kd::Berechnung(b, kd::DiagramOptions{kd::orbit_fast_kernel, threads});
  const std::chrono::duration<double> s = std::chrono::steady_clock::now() - t0;
  std::printf("%.1f-%.1f %5d %8s %8.3f  %llu\n", static_cast<double>(start),
              static_cast<double>(end), level, threads == 1 ? "one" : "all", s.count(),
              static_cast<unsigned long long>(checksum(m.fb)));
}

}  // namespace

int main() {
  std::printf("kernel %s\n%-7s %5s %8s %8s  %s\n", kd::orbit_fast_target(), "r", "level", "threads",
              "s", "checksum");
  const std::pair<float, float> ranges[] = {{2.8f, 4.0f}, {1.0f, 4.0f}};
  for (auto [start, end] : ranges) {
    for (int level = 1; level <= kd::kLevels; ++level) {
      draw(start, end, level, 1);
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
      draw(start, end, level, 0);
#endif
    }
  }
  return 0;
}
