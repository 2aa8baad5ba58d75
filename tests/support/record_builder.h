#pragma once

#include <cstdint>

#include "record/beschreibung.h"
#include "record/seed_steps.h"

namespace kd::test {

// A record as the dialogs leave it for a diagram: r from start to end, the
// resolution, the accuracy level with its seed step (0 for a level out of
// range), and the y range.
inline Beschreibung diagram_record(float start, float end, std::int16_t resolution, int level,
                                   float lower = 0.001f, float upper = 1.0f) {
  Beschreibung b{};
  b.ZStartwert = start;
  b.ZEndwert = end;
  b.ZAufloesung = resolution;
  b.ZGenauigkeit = static_cast<std::int16_t>(level);
  b.gen = is_level(level) ? seed_step(level) : 0.0f;
  b.Zyunten = lower;
  b.Zyoben = upper;
  return b;
}

}  // namespace kd::test
