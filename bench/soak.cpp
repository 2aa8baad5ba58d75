// A long random session, headless: a million events or more of pointer
// moves, drags, clicks and keys through the whole program. Reports events
// per second and the resident memory early on and at the end; memory must
// not grow.   soak [EVENTS]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "app/program.h"
#include "hosts/script/script_host.h"
#include "support/scripts.h"

namespace {

long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

// Samples the memory once a tenth of the script has been played.
class SoakHost : public kd::platform::ScriptHost {
 public:
  explicit SoakHost(const std::string& script) : ScriptHost(script), total_(remaining()) {}
  void pump(kd::platform::Machine& m, kd::platform::PumpReason reason) override {
    ScriptHost::pump(m, reason);
    sample();
  }
  void wait(kd::platform::Machine& m) override {
    ScriptHost::wait(m);
    sample();
  }
  long early_kib = 0;

 private:
  void sample() {
    if (early_kib == 0 && remaining() < total_ * 9 / 10) early_kib = resident_kib();
  }
  std::size_t total_;
};

std::string random_session(long events) {
  std::mt19937 rng(42);
  std::string s = kd::test::start_up({.resolution = "100"}) + kd::test::click_button(3);
  auto num = [&](int lo, int hi) {
    return std::to_string(lo + static_cast<int>(rng() % (hi - lo + 1)));
  };
  long n = 0;
  while (n < events) {
    const unsigned kind = rng() % 1000;
    if (kind < 700) {
      s += "move " + num(-30, 670) + " " + num(-30, 510) + "\n";
      n += 1;
    } else if (kind < 900) {
      // A drag over the diagram, often off it, but not onto the menu: a held
      // button there would open a dialog that waits for digits.
      s += "move " + num(210, 310) + " " + num(340, 400) + "\npress left\nmove " + num(-30, 505) +
           " " + num(-30, 510) + "\nrelease left\n";
      n += 4;
    } else if (kind < 960) {
      s += rng() % 2 == 0 ? "key Tab\n" : "key Shift+Tab\n";
      n += 1;
    } else if (kind < 990) {
      s += kd::test::click_button(4);  // Hilfe
      n += 3;
    } else {
      // A new diagram of the region the last drag chose; back to a sane one now and then.
      if (rng() % 4 == 0)
        s += kd::test::click_button(0) + "type 2.8\nkey Return\ntype 4\nkey Return\n";
      s += kd::test::click_button(3);
      n += 3;
    }
  }
  return s + kd::test::click_button(5);
}

}  // namespace

int main(int argc, char** argv) {
  const long events = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string script = random_session(events);
  SoakHost host(script);
  kd::Beschreibung b{};
  const long before = resident_kib();
  auto t0 = std::chrono::steady_clock::now();
  int status = 0;
  try {
    const kd::RunOutcome outcome = kd::RunProgramOn(host, b);
    if (outcome.input_ran_out) throw std::runtime_error(outcome.why);
    status = outcome.status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soak: %s\n", e.what());
    return 1;
  }
  auto t1 = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(t1 - t0).count();
  const long end = resident_kib();
  std::printf("soak: %ld events in %.1f s, %.0f events/s; exit status %d\n", events, seconds,
              events / seconds, status);
  std::printf("resident memory: %ld KiB before, %ld KiB after a tenth, %ld KiB at the end\n",
              before, host.early_kib, end);
  return end > host.early_kib + 1024 ? 1 : status;
}
