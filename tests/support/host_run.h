#pragma once

#include <cstdint>
#include <vector>

#include "app/program.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace kd::test {

// How a run of the whole program on a host ended, and its last screen.
struct HostRun {
  RunOutcome outcome;
  std::vector<std::uint8_t> screen;
};

inline HostRun run_on(platform::Host& host) {
  platform::Machine machine;
  Beschreibung b{};
  HostRun r;
  r.outcome = RunProgramOn(machine, host, b);
  r.screen.assign(machine.fb.data(),
                  machine.fb.data() + platform::kScreenWidth * platform::kScreenHeight);
  return r;
}

}  // namespace kd::test
