#include "hosts/script/pacing_host.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "machine/host_event.h"
#include "machine/machine.h"

namespace kd::platform {

namespace {

using std::chrono::milliseconds;

// The pace at speed 1, in milliseconds.
constexpr double kKeyMs = 180;
constexpr double kButtonMs = 250;
constexpr double kMoveMs = 500;
constexpr double kCloseMs = 500;
constexpr double kWaitPumpMs = 5;
// The longest the inner host is left waiting at a time: the pointer glides
// and the window answers meanwhile.
constexpr milliseconds kSlice{5};

}  // namespace

std::optional<double> play_speed(std::string_view text) {
  if (text == "slow") return 0.5;
  if (text == "normal") return 1.0;
  if (text == "fast") return 4.0;
  const std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size() || !(v >= kSlowestPlay && v <= kFastestPlay)) {
    return std::nullopt;
  }
  return v;
}

PacingHost::PacingHost(Host& inner, std::string_view script, std::string name, double speed,
                       Clock clock)
    : HostWrapper(inner),
      script_(script),
      events_(parse_script(script_)),
      name_(std::move(name)),
      speed_(std::clamp(speed, kSlowestPlay, kFastestPlay)),
      clock_(std::move(clock)) {}

milliseconds PacingHost::gap(const ScriptEvent& e) const {
  double ms = kKeyMs;
  switch (e.kind) {
    case ScriptEvent::Kind::kKey:
    case ScriptEvent::Kind::kType:  // each character
    case ScriptEvent::Kind::kBack:
    case ScriptEvent::Kind::kForward:
      break;
    case ScriptEvent::Kind::kMove:
      ms = kMoveMs;
      break;
    case ScriptEvent::Kind::kPress:
    case ScriptEvent::Kind::kRelease:
      ms = kButtonMs;
      break;
    case ScriptEvent::Kind::kIdle:
      ms = kWaitPumpMs * e.pumps;
      break;
    case ScriptEvent::Kind::kClose:
      ms = kCloseMs;
      break;
  }
  return milliseconds(std::llround(ms / speed_));
}

void PacingHost::schedule(Machine& m) {
  if (finished()) return;
  const Time now = clock_();
  due_ = now + gap(events_[next_]);
  from_x_ = m.mouse.host_x();
  from_y_ = m.mouse.host_y();
  glide_start_ = now;
}

void PacingHost::start(Machine& m) {
  inner_.start(m);
  screen_at_input_ = m.fb.generation();
  inner_.set_status("playing " + name_ + "; the keyboard and mouse are yours when it ends");
  schedule(m);
}

void PacingHost::hand_over() {
  if (handed_over_) return;
  handed_over_ = true;
  inner_.set_status("");
}

void PacingHost::idle_until(Machine& m, Time until) {
  const Time now = clock_();
  if (!finished() && events_[next_].kind == ScriptEvent::Kind::kMove && due_ > glide_start_) {
    const ScriptEvent& e = events_[next_];
    const double t = std::clamp(std::chrono::duration<double>(now - glide_start_).count() /
                                    std::chrono::duration<double>(due_ - glide_start_).count(),
                                0.0, 1.0);
    inner_.point_at(static_cast<int>(std::lround(from_x_ + (e.x - from_x_) * t)),
                    static_cast<int>(std::lround(from_y_ + (e.y - from_y_) * t)));
  }
  // Whole milliseconds, rounded up: less than one would only spin.
  const auto left = std::chrono::ceil<milliseconds>(until - now);
  inner_.idle(m, static_cast<int>(std::clamp(left, milliseconds(0), kSlice).count()));
}

void PacingHost::deliver(Machine& m) {
  const ScriptEvent& e = events_[next_];
  if (e.kind == ScriptEvent::Kind::kClose) {
    ++next_;
    throw ProgramExit("the lesson closed the window");
  }
  if (is_history_step(e)) {
    ++next_;
    throw_history_step(e);
  }
  if (e.kind == ScriptEvent::Kind::kMove) inner_.point_at(e.x, e.y);
  if (e.kind != ScriptEvent::Kind::kIdle) platform::deliver(m, host_event(e, typed_));
  // A typed text goes a character at a time.
  if (e.kind != ScriptEvent::Kind::kType || ++typed_ >= e.pumps) {
    typed_ = 0;
    ++next_;
  }
  schedule(m);
  // What the user did meanwhile is forgotten, up to this very event.
  inner_.idle(m, 0);
}

void PacingHost::pump(Machine& m, PumpReason reason) {
  if (finished()) {
    hand_over();
    inner_.pump(m, reason);
    return;
  }
  // A computation takes no events, but the window stays alive; a window
  // closed during it closes where the screen is as the window's was.
  if (reason == PumpReason::kBusy) {
    inner_.idle(m, 0);
    if (closes_while_busy(events_[next_], m, screen_at_input_)) deliver(m);
    return;
  }
  screen_at_input_ = m.fb.generation();
  if (clock_() < due_) {
    idle_until(m, due_);
    return;
  }
  const ScriptEvent& e = events_[next_];
  if (is_input(e) && !deliverable(host_event(e, typed_), reason, m.mouse)) {
    inner_.idle(m, 0);
    return;
  }
  deliver(m);
}

void PacingHost::wait(Machine& m) {
  screen_at_input_ = m.fb.generation();
  while (!finished()) {
    if (clock_() < due_) {
      idle_until(m, due_);
      continue;
    }
    // A blocking read needs a real event; a "wait" passes in its time.
    const bool real = events_[next_].kind != ScriptEvent::Kind::kIdle;
    deliver(m);
    if (real) return;
  }
  hand_over();
  inner_.wait(m);
}

}  // namespace kd::platform
