#pragma once

#include <stdexcept>
#include <string>

namespace kd::platform {

// Thrown by a host whose user asks to go back or forward through the
// session's checkpoints (the window's Ctrl+Z and Ctrl+Y, a script's "back"
// and "forward"); the history host above it takes it. Nothing has been
// delivered in the pump that throws it.
class HistoryStep : public std::runtime_error {
 public:
  enum class Direction { kBack, kForward };
  explicit HistoryStep(Direction d)
      : std::runtime_error(d == Direction::kBack ? "back" : "forward"), direction_(d) {}
  Direction direction() const { return direction_; }
  // The script line that asks for it.
  const char* script_line() const { return what(); }

 private:
  Direction direction_;
};

}  // namespace kd::platform
