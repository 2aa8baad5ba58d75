#include "program_harness.h"

#include <cstdio>
#include <cstdlib>

#include "app/observer.h"
#include "app/program.h"
#include "platform/script/script_host.h"
#include "record_checks.h"
#include "script_from_bytes.h"

namespace kd::test {

namespace {

void check(MenuStep step, const Beschreibung& b) {
  if (const char* broken = broken_promise(step, b)) {
    std::fprintf(stderr, "after menu step %d: %s\n", static_cast<int>(step), broken);
    std::abort();
  }
}

}  // namespace

std::uint64_t run_program_on_bytes(const std::uint8_t* data, std::size_t size) {
  platform::ScriptHost host(script_from_bytes(data, size));
  set_menu_observer(check);
  Beschreibung b{};
  // A dialog still waiting when the input ran out is a normal end here.
  RunProgramOn(host, b);
  set_menu_observer(nullptr);
  if (!texts_terminated(b)) {
    std::fprintf(stderr, "a text field lost its terminating zero\n");
    std::abort();
  }
  return host.busy_pumps();
}

}  // namespace kd::test
