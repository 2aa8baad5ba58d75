#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard_buffer.h"

namespace kd::platform {

// One step of a script: what the user does between two pumps, or for an
// idle step the number of pumps nothing happens (counted, not repeated, so
// a script's memory never depends on what its numbers say).
struct ScriptEvent {
  enum class Kind { kKey, kMove, kPress, kRelease, kIdle, kClose };
  Kind kind = Kind::kIdle;
  KeyStroke key;
  int x = 0, y = 0;
  std::uint16_t button = 0;  // bit for press and release
  std::uint32_t pumps = 1;   // for an idle step
  long line = 0;             // line of the script it came from
};

// The headless host: plays a script, one event per pump, and throws
// ScriptExhausted (naming the script's last line) when the program waits for
// input the script does not have, so a test can never hang. The format is
// described in docs/SCRIPTS.md.
class ScriptHost : public Host {
 public:
  // Throws std::runtime_error naming the line of the first malformed command.
  // Memory grows with the script's length only.
  explicit ScriptHost(std::string_view script);

  void pump(Machine& m, PumpReason reason) override;
  void wait(Machine& m) override;
  void present(const Framebuffer&) override {}

  bool finished() const { return next_ >= events_.size(); }
  // Pumps still to deliver, idle ones included.
  std::uint64_t remaining() const { return total_pumps_ - delivered_; }
  // Pumps the busy computation made; a harness bounds work with it.
  std::uint64_t busy_pumps() const { return busy_pumps_; }

 private:
  void deliver(Machine& m);
  [[noreturn]] void exhausted() const;

  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  std::uint32_t idled_ = 0;  // pumps of the current idle step so far
  std::uint64_t total_pumps_ = 0;
  std::uint64_t delivered_ = 0;
  long last_line_ = 0;
  std::uint64_t busy_pumps_ = 0;
};

// The longest wait one line may ask for, in pumps.
inline constexpr long kMaxWait = 1000000;

std::vector<ScriptEvent> parse_script(std::string_view script, long* last_line = nullptr);

}  // namespace kd::platform
