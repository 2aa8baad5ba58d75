/*
 * Links the program to its host and keeps track of the current machine.
 */
#include "machine/machine.h"

#include <stdexcept>

namespace kd::platform {

namespace {
Machine* g_current = nullptr;
}

void Machine::pump(PumpReason reason) {
  if (host == nullptr) return;
  host->pump(*this, reason);
  host->present(fb);
}

void Machine::wait_input() {
  // Without a host nothing could end the wait, so this throws where pump() simply returns.
  if (host == nullptr) throw ScriptExhausted("the program waits for input but no host is attached");
  host->present(fb);
  host->wait(*this);
  host->present(fb);
}

Machine& machine() {
  if (g_current == nullptr) throw std::logic_error("no machine is bound");
  return *g_current;
}

MachineScope::MachineScope(Machine& m) : previous_(g_current) {
  g_current = &m;
}
MachineScope::~MachineScope() {
  // Scopes nest, so they must end in reverse order.
  g_current = previous_;
}

}  // namespace kd::platform
