#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "hwy/targets.h"

namespace kd_bench {

// Restricts Highway's dispatch to the compiled target called `name` (AVX2,
// AVX3, ...), so one machine can time each; false if there is none here.
inline bool select_target(const char* name) {
  for (std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    if (std::strcmp(hwy::TargetName(target), name) == 0) {
      hwy::SetSupportedTargetsForTest(target);
      return true;
    }
  }
  std::fprintf(stderr, "no target %s here\n", name);
  return false;
}

}  // namespace kd_bench
