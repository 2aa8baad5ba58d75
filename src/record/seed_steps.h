#pragma once

namespace kd {

// The accuracy levels 1 to 4 and the step between seeds each one sets in
// Beschreibung::gen, stored in single precision as the old program did.
inline constexpr int kLevels = 4;
inline constexpr float kSeedSteps[kLevels] = {static_cast<float>(0.05), static_cast<float>(0.0025),
                                              static_cast<float>(0.001),
                                              static_cast<float>(0.0001)};

constexpr bool is_level(int level) {
  return level >= 1 && level <= kLevels;
}
// The seed step of a level; only for is_level(level).
constexpr float seed_step(int level) {
  return kSeedSteps[level - 1];
}
// Is g the seed step of some level?
constexpr bool is_seed_step(float g) {
  for (float step : kSeedSteps) {
    if (g == step) return true;
  }
  return false;
}

}  // namespace kd
