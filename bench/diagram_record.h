#pragma once

// The whole diagrams the benchmarks draw, and the checksum of a screen that
// every exact run must agree on (diagram_bench and diagram_sums print it).

#include <cstdint>

#include "machine/framebuffer.h"
#include "record/beschreibung.h"
#include "record/seed_steps.h"

namespace kd::bench {

inline Beschreibung record(float start, float end, int level) {
  Beschreibung b{};
  b.ZStartwert = start;
  b.ZEndwert = end;
  b.ZAufloesung = 500;
  b.ZGenauigkeit = static_cast<std::int16_t>(level);
  b.gen = seed_step(level);
  b.Zyunten = 0.001f;
  b.Zyoben = 1.0f;
  return b;
}

inline std::uint64_t checksum(const platform::Framebuffer& fb) {
  std::uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < 640 * 480; ++i) h = (h ^ fb.data()[i]) * 1099511628211ull;
  return h;
}

}  // namespace kd::bench
