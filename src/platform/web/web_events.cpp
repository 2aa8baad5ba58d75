#include "platform/web/web_events.h"

#include "platform/machine.h"

namespace kd::platform {

bool WebEventQueue::deliver(Machine& m, PumpReason reason) {
  bool input = false;
  while (!events_.empty()) {
    const WebEvent e = events_.front();
    const bool pointer = e.kind == WebEvent::Kind::kPointer;
    // Without a driver nobody reads the pointer: its events pass with the keys.
    if (pointer && reason == PumpReason::kKeyboard && m.mouse.installed()) break;
    events_.pop_front();
    if (pointer) {
      m.mouse.host_move(e.x, e.y);
      m.mouse.host_buttons(e.buttons);
      input = true;
      if (reason == PumpReason::kMouse) break;
    } else {
      m.keys.push(e.key);
      input = true;
    }
  }
  return input;
}

}  // namespace kd::platform
