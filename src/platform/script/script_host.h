#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard_buffer.h"

namespace kd::platform {

// One step of a script: what the user does between two pumps.
struct ScriptEvent {
  enum class Kind { kKey, kMove, kPress, kRelease, kIdle };
  Kind kind = Kind::kIdle;
  KeyStroke key;
  int x = 0, y = 0;
  std::uint16_t button = 0;  // bit for press and release
  int line = 0;              // line of the script it came from
};

// The headless host: plays a script, one event per pump, and throws
// ScriptExhausted (naming the script's last line) when the program waits for
// input the script does not have, so a test can never hang. The format is
// described in docs/SCRIPTS.md.
class ScriptHost : public Host {
 public:
  // Throws std::runtime_error naming the line of the first malformed command.
  explicit ScriptHost(std::string_view script);

  void pump(Machine& m, PumpReason reason) override;
  void wait(Machine& m) override;
  void present(const Framebuffer&) override {}

  bool finished() const { return next_ >= events_.size(); }
  std::size_t remaining() const { return events_.size() - next_; }
  // Pumps the busy computation made; a harness bounds work with it.
  std::uint64_t busy_pumps() const { return busy_pumps_; }

 private:
  void deliver(Machine& m);
  [[noreturn]] void exhausted() const;

  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  int last_line_ = 0;
  std::uint64_t busy_pumps_ = 0;
};

std::vector<ScriptEvent> parse_script(std::string_view script, int* last_line = nullptr);

}  // namespace kd::platform
