#include "program_harness.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/observer.h"
#include "app/program.h"
#include "bin/history_run.h"
#include "cheap_kernel.h"
#include "hosts/script/history_host.h"
#include "hosts/script/script_host.h"
#include "record_checks.h"
#include "script_from_bytes.h"
#include "text/printable.h"

namespace kd::test {

namespace {

constexpr std::uint64_t kMaxColumns = 641;

// A session ends after this many diagrams. Each costs as much as thousands
// of other steps, and a grown corpus fills up with sessions that compute
// dozens; more diagrams only repeat what the first ones reached.
constexpr std::uint64_t kMaxDiagrams = 8;

// The diagrams computed in the current run.
std::uint64_t g_computations = 0;

void check(MenuStep step, const Beschreibung& b) {
  if (const char* broken = broken_promise(step, b)) {
    std::fprintf(stderr, "after menu step %d: %s\n", static_cast<int>(step), broken);
    std::abort();
  }
  if (step == MenuStep::kCompute && ++g_computations == kMaxDiagrams) {
    // As if the input had run out here: the program unwinds as from a pump.
    throw platform::ScriptExhausted("the harness's diagrams are used up");
  }
}

std::uint64_t run_checked(platform::ScriptHost& host) {
  CheapDiagrams cheap;
  g_computations = 0;
  set_menu_observer(check);
  Beschreibung b{};
  // A dialog still waiting when the input ran out is a normal end here.
  // "back" and "forward" go to the checkpoints, as kolvaro-replay plays them.
  platform::HistoryHost history(host);
  std::unique_ptr<platform::Machine> machine;
  const RunOutcome outcome = RunWithHistory(machine, history, b);
  set_menu_observer(nullptr);
  if (outcome.status != 0) {
    // Without its font the program ends at once: nothing would be tested.
    std::fprintf(stderr, "the program ended with status %d (is fonts/HELV.FON beside me?)\n",
                 outcome.status);
    std::abort();
  }
  // On one worker each column of a diagram is one busy pump: at most 641
  // columns fit between the screen's edges, whatever the record says. A
  // diagram cut short by a closed window is never reported as computed,
  // and the last one of a run may be that one.
  if (host.busy_pumps() > kMaxColumns * (g_computations + 1)) {
    std::fprintf(stderr, "%llu busy pumps for %llu diagrams\n",
                 static_cast<unsigned long long>(host.busy_pumps()),
                 static_cast<unsigned long long>(g_computations));
    std::abort();
  }
  if (!texts_terminated(b)) {
    std::fprintf(stderr, "a text field lost its terminating zero\n");
    std::abort();
  }
  return host.busy_pumps();
}

}  // namespace

std::uint64_t run_program_on_bytes(const std::uint8_t* data, std::size_t size) {
  platform::ScriptHost host(script_from_bytes(data, size));
  return run_checked(host);
}

std::uint64_t run_program_on_script(std::string_view script) {
  std::optional<platform::ScriptHost> host;
  try {
    host.emplace(script);
  } catch (const std::runtime_error& e) {
    // Refused with its line, as a bad script should be, and printable: its
    // text, escapes aside, is what printable() lets through unchanged (no
    // control byte, NUL, byte-order mark or other invisible character).
    const std::string_view what = e.what();
    std::string unescaped;
    for (const char c : what) {
      if (c != '\\') unescaped += c;
    }
    if (!what.starts_with("script line ") || platform::printable(unescaped) != unescaped) {
      std::fprintf(stderr, "a script error message names no line or holds a raw byte: %s\n",
                   platform::printable(what).c_str());
      std::abort();
    }
    return 0;
  }
  if (host->remaining() > kMaxScriptPumps) return 0;
  return run_checked(*host);
}

}  // namespace kd::test
