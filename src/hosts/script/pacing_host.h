#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/script/script_host.h"
#include "machine/host.h"

namespace kd::platform {

// The speeds a lesson can be played at: a factor on the pace below.
inline constexpr double kSlowestPlay = 0.1;
inline constexpr double kFastestPlay = 100;

// "slow" (0.5), "normal" (1), "fast" (4), or a factor from 0.1 to 100;
// nullopt for anything else.
std::optional<double> play_speed(std::string_view text);

// Plays a script (docs/SCRIPTS.md) over another host at a pace a person can
// follow, then hands the program to that host: a lesson in the window. At
// speed 1 a key waits 180 ms, a button 250 ms, and the pointer glides to
// each move in 500 ms (the inner host's point_at shows it); "wait N" takes
// N times 5 ms, about what a menu pass takes in the window, so a recorded
// session plays back at about its own pace. Events are delivered by the
// rule every host follows (one a pump, a computation's pumps deliver
// nothing, a mouse event waits for a read of the driver), so a recording
// around this host holds the played events and the user's, and replays
// them exactly; a "close N" of a window closed while computing closes, as
// in the replay, where the screen has changed N times. While it plays, the inner host is kept alive
// by idle(), which forgets the user's input (a click of the user's would land in the middle of the
// lesson) but ends the program at once when the window is closed. A played "close" ends the program
// as the window's close does. At the hand-over the buttons the lesson holds
// are let go (each a release by the same rule, which a recording holds), so
// the user's first click is a click and not the end of the lesson's drag.
class PacingHost : public HostWrapper {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Throws std::runtime_error naming the line of the first malformed
  // command, as the script host does. name is the script's, for the status.
  // Its events point into its own copy of the script.
  PacingHost(Host& inner, std::string_view script, std::string name, double speed,
             Clock clock = std::chrono::steady_clock::now);

  void start(Machine& m) override;
  void pump(Machine& m, PumpReason reason) override;
  void wait(Machine& m) override;

  ~PacingHost() override;
  // Plays the script only up to there (lesson_end.h: before the action that
  // would end the program).
  void stop_before(ScriptPosition end) { stop_ = end; }
  // Whether the script has been played to its end or its stop.
  bool finished() const;

  PacingHost(const PacingHost&) = delete;
  PacingHost& operator=(const PacingHost&) = delete;

 private:
  using Time = std::chrono::steady_clock::time_point;
  // What the next event waits for after the one before it.
  std::chrono::milliseconds gap(const ScriptEvent& e) const;
  // Keeps the inner host alive until at most `until`, the pointer gliding.
  void idle_until(Machine& m, Time until);
  // Delivers the next event (a typed text's next character), or lets a
  // "wait" pass; sets the next one's time.
  void deliver(Machine& m);
  void schedule(Machine& m);
  void advance();
  // Whether the lesson, played, still holds a button; let_go releases one.
  bool holds(const Machine& m) const;
  void let_go(Machine& m, PumpReason reason);
  void hand_over();

  std::string script_;  // what typed texts point into
  std::unique_ptr<ScriptReader> reader_;
  std::optional<ScriptEvent> next_;  // the event to play; none after the last
  std::uint64_t at_ = 0;             // next_'s position in the script's events
  std::optional<ScriptPosition> stop_;
  std::string name_;
  double speed_;
  Clock clock_;
  std::uint32_t typed_ = 0;  // characters of the current "type" so far
  Time due_{};               // when the next event may be delivered
  // The pointer's glide toward the next move: from, to, and its start.
  int from_x_ = 0, from_y_ = 0;
  Time glide_start_{};
  bool handed_over_ = false;
  std::uint64_t screen_at_input_ = 0;  // the screen's count of changes at the last input pump
};

}  // namespace kd::platform
