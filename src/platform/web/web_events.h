#pragma once

#include <cstdint>
#include <deque>

#include "platform/host.h"
#include "platform/keyboard_buffer.h"

namespace kd::platform {

// What the page saw, in the order it happened: a keystroke for the
// program, or where the pointer is and which buttons are down.
struct WebEvent {
  enum class Kind { kKey, kPointer };
  Kind kind = Kind::kKey;
  KeyStroke key;
  int x = 0, y = 0;
  std::uint16_t buttons = 0;
};

// The page's events waiting for the program, handed over by the same rule
// as the other hosts: a key check never takes a pointer event, a mouse read
// takes events up to the first pointer event, so every press, release and
// move of a quick click or drag is seen by a read of the driver.
class WebEventQueue {
 public:
  void push(const WebEvent& e) { events_.push_back(e); }
  bool empty() const { return events_.empty(); }
  void clear() { events_.clear(); }
  // Delivers what this pump may take; true when the program got input.
  bool deliver(Machine& m, PumpReason reason);

 private:
  std::deque<WebEvent> events_;
};

}  // namespace kd::platform
