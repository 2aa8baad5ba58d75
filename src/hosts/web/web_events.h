#pragma once

#include <cstdint>
#include <deque>

#include "machine/host_event.h"

namespace kd::platform {

// What the page saw, waiting for the program in the order it happened,
// handed over by the rule every host follows (machine/host_event.h): one
// event a pump, none during a computation, a pointer event only to a read
// of the driver. The page reports the pointer as a position and the
// buttons held; each changed button becomes its own press or release.
class WebEventQueue {
 public:
  void key(KeyStroke k);
  void pointer(int x, int y, std::uint16_t buttons);
  bool empty() const { return events_.empty(); }
  void clear();
  // Releases the buttons of held (bits as the driver's), in turn.
  void let_go(std::uint16_t held);
  // Delivers the next event if this pump may take it; true if it did.
  bool deliver_one(Machine& m, PumpReason reason);

 private:
  void queue(const HostEvent& e);

  std::deque<HostEvent> events_;
  int queued_x_ = -1, queued_y_ = -1;
  std::uint16_t queued_buttons_ = 0;
};

}  // namespace kd::platform
