#pragma once

#include <optional>

#include "machine/framebuffer.h"
#include "machine/host.h"
#include "machine/keyboard_buffer.h"
#include "machine/mouse_driver.h"
#include "machine/text_log.h"
#include "machine/video.h"

namespace kd::platform {

// The graphics library's pen: current colour and position.
struct Pen {
  int colour = 15;
  int x = 0, y = 0;
};

// The emulated PC the program runs on.
struct Machine {
  Framebuffer fb;
  VideoState video;
  KeyboardBuffer keys;
  MouseDriver mouse;
  Pen pen;
  // The words drawn, for a host that tells them (off unless it asks).
  TextLog texts;
  // The second code of a two-code key that the console read has still to deliver.
  std::optional<unsigned char> console_pending;
  Host* host = nullptr;

  // Lets the host deliver events and show the screen; every polling and
  // blocking call of the platform comes through here.
  void pump(PumpReason reason);
  // Blocks until the host has delivered at least one event.
  void wait_input();
};

// The machine the program's procedures act on. The old program had one set
// of globals; we keep that shape but let tests give each case a fresh machine.
Machine& machine();

class MachineScope {
 public:
  explicit MachineScope(Machine& m);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

}  // namespace kd::platform
