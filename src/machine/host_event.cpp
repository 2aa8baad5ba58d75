/*
 * Decides whether a host's event may reach the machine now, and applies it to the key buffer or
 * the mouse driver. deliver() doesn't check the rule itself, so hosts must ask deliverable()
 * first.
 */
#include "machine/host_event.h"

#include "machine/machine.h"

namespace kd::platform {

bool deliverable(const HostEvent& e, PumpReason reason, const MouseDriver& mouse) {
  if (reason == PumpReason::kBusy) return false;
  if (e.kind == HostEvent::Kind::kKey) return true;
  return reason == PumpReason::kMouse || !mouse.installed();
}

void deliver(Machine& m, const HostEvent& e) {
  switch (e.kind) {
    case HostEvent::Kind::kKey:
      m.keys.push(e.key);
      break;
    case HostEvent::Kind::kMove:
      m.mouse.host_move(e.x, e.y);
      break;
    case HostEvent::Kind::kPress:
      // Changes one bit and keeps the others: with 1 held, pressing 2 gives 3.
      m.mouse.host_buttons(static_cast<std::uint16_t>(m.mouse.host_button_bits() | e.button));
      break;
    case HostEvent::Kind::kRelease:
      m.mouse.host_buttons(static_cast<std::uint16_t>(m.mouse.host_button_bits() & ~e.button));
      break;
  }
}

}  // namespace kd::platform
