#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"
#include "machine/host_event.h"
#include "machine/keyboard_buffer.h"

namespace kd::platform {

// One step of a script: what the user does between two pumps; for an idle
// step the number of pumps nothing happens, for a typed text its characters,
// one a pump (counted or kept as text, not expanded, so a script's memory
// follows its length, never what its numbers say).
struct ScriptEvent {
  enum class Kind { kKey, kMove, kPress, kRelease, kIdle, kClose, kType, kBack, kForward };
  Kind kind = Kind::kIdle;
  KeyStroke key;
  int x = 0, y = 0;
  std::uint16_t button = 0;  // bit for press and release
  std::uint32_t pumps = 1;   // for an idle step, and a typed text's length
  long line = 0;             // line of the script it came from
  std::string_view text;     // typed, in the script's own bytes
  // A close during a computation: at the computation's first pump after
  // the screen has changed this many times since the last pump that could
  // deliver. -1 for a close at such a pump.
  long screen_changes = -1;
};

// Where a script stands as it is played: the events taken before, and of
// the next one, if a typed text, the characters already typed.
struct ScriptPosition {
  std::uint64_t event = 0;
  std::uint32_t typed = 0;
  bool operator==(const ScriptPosition&) const = default;
};

class ScriptReader;

// The headless host: plays a script, one event per pump, and throws
// ScriptExhausted (naming the script's last line) when the program waits for
// input the script does not have, so a test can never hang. The format is
// described in docs/SCRIPTS.md.
class ScriptHost : public Host {
 public:
  // Throws std::runtime_error naming the line of the first malformed command.
  // The script is bytes with their length (a NUL byte is an error of its
  // line, not its end). Its events are read as they are played, so memory
  // is its own copy of the script and a constant.
  explicit ScriptHost(std::string_view script);
  ~ScriptHost() override;
  // Its events point into its own copy of the script.
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  void start(Machine& m) override;
  void pump(Machine& m, PumpReason reason) override;
  void wait(Machine& m) override;
  void present(const Framebuffer&) override {}

  // Plays the script only up to there (a lesson that hands over before its end).
  void stop_before(ScriptPosition end) { stop_ = end; }
  bool finished() const;
  // Pumps still to deliver, idle ones included, to the script's end.
  std::uint64_t remaining() const { return total_pumps_ - delivered_; }
  // Pumps the busy computation made; a harness bounds work with it.
  std::uint64_t busy_pumps() const { return busy_pumps_; }
  // Where the last event the machine was handed (not a wait) stood.
  ScriptPosition last_delivered() const { return last_delivered_; }

 private:
  void deliver(Machine& m);
  void advance();
  [[noreturn]] void exhausted() const;

  std::string script_;  // what the typed texts point into
  std::unique_ptr<ScriptReader> reader_;
  std::optional<ScriptEvent> next_;  // the event to play; none after the last
  ScriptPosition at_;                // next_'s position, typed characters in idled_
  std::optional<ScriptPosition> stop_;
  ScriptPosition last_delivered_;
  std::uint32_t idled_ = 0;  // pumps of the current idle or typing step so far
  std::uint64_t total_pumps_ = 0;
  std::uint64_t delivered_ = 0;
  long last_line_ = 0;
  std::uint64_t busy_pumps_ = 0;
  std::uint64_t screen_at_input_ = 0;  // the screen's count of changes at the last input pump
};

// The longest wait one line may ask for, in pumps.
inline constexpr long kMaxWait = 1000000;
// The most screen changes a close during a computation may name.
inline constexpr long kMaxScreenChanges = 2147483647;

// The longest text one `type` line may type (a line beyond it is refused).
inline constexpr std::size_t kMaxTypedText = 0xFFFFFFFF;

// The script's events, all at once (for tests and tools; the hosts read
// them as they play, script_reader.h); a typed text's view points into
// script, which must outlive them. A single UTF-8 byte-order mark at the
// very start is skipped; one anywhere else, and a NUL byte anywhere, is an
// error of its line.
std::vector<ScriptEvent> parse_script(std::string_view script, long* last_line = nullptr);

// The events of one line (text without its line end) appended to events;
// utf16 when the script's start looks like UTF-16, which a NUL's message
// then names.
void parse_line(std::string_view text, long line, bool utf16, std::vector<ScriptEvent>& events);

// The keystroke that types byte c on a US keyboard, if any.
std::optional<KeyStroke> typed_key(unsigned char c);

// Whether e is "back" or "forward", and the step it asks the history for.
bool is_history_step(const ScriptEvent& e);
[[noreturn]] void throw_history_step(const ScriptEvent& e);

// Whether e is input (a key, typing, move or button), and the event such a
// step hands the machine; typed is how many of a text's characters went before.
bool is_input(const ScriptEvent& e);
HostEvent host_event(const ScriptEvent& e, std::uint32_t typed);

// Whether e is a "close N" due at a computation's pump: the screen has
// changed N times since the last pump that could deliver input (a count
// taken there as screen_at_input).
bool closes_while_busy(const ScriptEvent& e, const Machine& m, std::uint64_t screen_at_input);

}  // namespace kd::platform
