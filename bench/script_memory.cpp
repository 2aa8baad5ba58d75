// The memory a big script takes as it is played: a script of clicks of the
// given size is generated, then played through the replay's host
// (ScriptHost) or the lesson's (PacingHost, on a clock that makes every
// event due at once), event by event into a bare machine. Reports the
// script's size and the process's peak memory, which holds the script's
// text itself once besides what the host keeps. With --check it fails
// (status 1) when the peak passes twice the script's size and 8 MiB over
// what the process held before the script was made.
//   script_memory replay|play [MIB] [--check]   (default 64 MiB, the scripts' cap)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/script/pacing_host.h"
#include "hosts/script/script_host.h"
#include "hosts/script/script_size.h"
#include "machine/framebuffer.h"
#include "machine/machine.h"
#include "os/peak_memory.h"

namespace {

// A window that is never asked for anything a lesson does not need.
class NoWindow : public kd::platform::Host {
 public:
  void pump(kd::platform::Machine&, kd::platform::PumpReason) override {}
  void wait(kd::platform::Machine&) override {}
  void present(const kd::platform::Framebuffer&) override {}
};

std::string clicks(std::size_t bytes) {
  std::string s;
  s.reserve(bytes);
  const std::string_view line = "click 123 234\n";
  while (s.size() + line.size() <= bytes) s += line;
  return s;
}

template <typename H>
std::uint64_t drain(H& host, kd::platform::Machine& m) {
  std::uint64_t pumps = 0;
  host.start(m);
  while (!host.finished()) {
    host.pump(m, kd::platform::PumpReason::kMouse);
    ++pumps;
  }
  return pumps;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  const long mib = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 64;
  const bool check = argc > 3 && std::string_view(argv[3]) == "--check";
  if ((mode != "replay" && mode != "play") || mib < 1 || mib > 64) {
    std::fprintf(stderr, "usage: script_memory replay|play [MIB 1-64] [--check]\n");
    return 2;
  }
  const long base_kib = kd::platform::os::peak_memory_kib();
  const std::string script =
      clicks(std::min(static_cast<std::size_t>(mib) << 20, kd::platform::kMaxScriptBytes));
  const long before_kib = kd::platform::os::peak_memory_kib();
  kd::platform::Machine m;
  std::uint64_t pumps = 0;
  const auto t0 = std::chrono::steady_clock::now();
  if (mode == "replay") {
    kd::platform::ScriptHost host(script);
    pumps = drain(host, m);
  } else {
    NoWindow window;
    std::chrono::steady_clock::time_point now{};
    kd::platform::PacingHost host(window, script, "bench", 1, [&] {
      now += std::chrono::seconds(1);
      return now;
    });
    pumps = drain(host, m);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const long peak_kib = kd::platform::os::peak_memory_kib();
  const double script_mib = static_cast<double>(script.size()) / (1 << 20);
  std::printf("%s: script %.1f MiB, %llu pumps in %.1f s\n", std::string(mode).c_str(), script_mib,
              static_cast<unsigned long long>(pumps), seconds);
  std::printf("peak memory %.1f MiB (%.1f MiB with the script generated), %.2f times the script\n",
              peak_kib / 1024.0, before_kib / 1024.0, peak_kib / 1024.0 / script_mib);
  constexpr long kAllowanceKib = 8 << 10;
  const long bound_kib = base_kib + 2 * static_cast<long>(script.size() >> 10) + kAllowanceKib;
  if (check && peak_kib > bound_kib) {
    std::printf("FAIL: over twice the script and 8 MiB (%.1f MiB)\n", bound_kib / 1024.0);
    return 1;
  }
  return 0;
}
