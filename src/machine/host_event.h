#pragma once

#include <cstdint>

#include "machine/host.h"
#include "machine/keyboard_buffer.h"

namespace kd::platform {

struct Machine;
class MouseDriver;

// One input event as a host hands it to the machine.
struct HostEvent {
  enum class Kind { kKey, kMove, kPress, kRelease };
  Kind kind = Kind::kKey;
  KeyStroke key;
  int x = 0, y = 0;          // kMove: the pointer's screen pixel
  std::uint16_t button = 0;  // kPress, kRelease: the button's bit
};

// The delivery rule every host follows, one event per pump, so that a
// window and a script feed the program alike: a computation's pumps deliver
// nothing; a mouse event waits for the program's next read of the driver,
// so that every press and release is seen, unless no driver is installed.
bool deliverable(const HostEvent& e, PumpReason reason, const MouseDriver& mouse);

void deliver(Machine& m, const HostEvent& e);

}  // namespace kd::platform
