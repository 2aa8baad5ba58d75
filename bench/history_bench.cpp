// Back and forward through a session of 20 level-4 diagrams: the time from
// a step to the program waiting for input at its checkpoint, with the
// diagrams already computed once (as in the window), on the cores asked for.
//   history_bench [--threads N] [--no-cache]   (N 0, the default: all cores;
//   --no-cache: every diagram computed again on the way, for comparison)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "diagram/berechnung.h"
#include "diagram/diagram_cache.h"
#include "hosts/script/history_host.h"
#include "hosts/script/script_host.h"
#include "os/peak_memory.h"
#include "support/scripts.h"

namespace {

using Clock = std::chrono::steady_clock;

// 20 diagrams of r ranges a little apart, each computed by a click.
std::string session() {
  std::string s = kd::test::start_up({"2.8", "4", "500", "4"});
  s += "move 567 357\npress left\nrelease left\n";
  for (int i = 1; i < 20; ++i) {
    s += "move 567 282\npress left\nrelease left\n";  // "Start-Endwert:": a new range
    s += "type " + std::to_string(2.8 + i * 0.01).substr(0, 4) +
         "\nkey Return\ntype 4\nkey Return\n";
    s += "move 567 357\npress left\nrelease left\n";
  }
  return s;
}

// The source, telling when the history hands the program back to it.
class Stopwatch : public kd::platform::HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  void idle(kd::platform::Machine& m, int ms) override {
    arrived = Clock::now();
    inner_.idle(m, ms);
  }
  Clock::time_point arrived;
};

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = 0;
  bool cached = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = static_cast<unsigned>(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--no-cache") == 0) {
      cached = false;
    } else {
      std::fprintf(stderr, "usage: history_bench [--threads N] [--no-cache]\n");
      return 2;
    }
  }
  kd::default_diagram_options().threads = threads;
  std::string steps = "back\nback\nforward\nforward\n";
  for (int i = 0; i < (cached ? 8 : 1); ++i) steps += "back\n";
  for (int i = 0; i < (cached ? 8 : 1); ++i) steps += "forward\n";
  kd::platform::ScriptHost script(session() + steps);
  Stopwatch source(script);
  kd::platform::HistoryHost history(source);
  kd::DiagramCache cache(cached ? std::size_t{16} << 20 : 0);
  kd::default_diagram_options().cache = &cache;
  std::vector<double> took;
  const Clock::time_point start = Clock::now();
  double computed = 0;
  Clock::time_point step_at{};
  while (true) {
    kd::platform::Machine machine;
    kd::Beschreibung b{};
    try {
      kd::RunProgramOn(machine, history, b);
      if (!took.empty())
        took.back() = std::chrono::duration<double>(source.arrived - step_at).count();
      break;
    } catch (const kd::platform::HistoryHost::Restart&) {
      const Clock::time_point now = Clock::now();
      if (step_at == Clock::time_point{}) {
        computed = std::chrono::duration<double>(now - start).count();
      } else {
        took.back() = std::chrono::duration<double>(source.arrived - step_at).count();
      }
      step_at = now;
      took.push_back(0);
    }
  }
  std::sort(took.begin(), took.end());
  std::printf(
      "threads %u: 20 level-4 diagrams computed in %.3f s (%zu checkpoints); %zu steps back and "
      "forward: fastest %.3f s, median %.3f s, slowest %.3f s; cache %zu diagrams, %zu KiB; "
      "peak memory %ld KiB\n",
      kd::diagram_threads(kd::default_diagram_options()), computed, history.checkpoints(),
      took.size(), took.front(), took[took.size() / 2], took.back(), cache.diagrams(),
      cache.bytes() >> 10, kd::platform::os::peak_memory_kib());
  return 0;
}
