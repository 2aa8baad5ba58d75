#include "hosts/script/pacing_host.h"

#include <algorithm>
#include <cmath>

#include "hosts/script/option_number.h"
#include "hosts/script/script_reader.h"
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
  const std::optional<double> v = option_number(text);
  if (!v || *v < kSlowestPlay || *v > kFastestPlay) return std::nullopt;
  return v;
}

PacingHost::PacingHost(Host& inner, std::string_view script, std::string name, double speed,
                       Clock clock)
    : HostWrapper(inner),
      script_(script),
      name_(std::move(name)),
      speed_(std::clamp(speed, kSlowestPlay, kFastestPlay)),
      clock_(std::move(clock)) {
  check_script(script_);
  reader_ = std::make_unique<ScriptReader>(script_);
  advance();
}

PacingHost::~PacingHost() = default;

void PacingHost::advance() {
  if (next_) ++at_;
  const ScriptEvent* e = reader_->next();
  next_.reset();
  if (e != nullptr) next_ = *e;
}

bool PacingHost::finished() const {
  return !next_ || (stop_ && stop_->event == at_ && stop_->typed <= typed_);
}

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
  due_ = now + gap(*next_);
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

bool PacingHost::holds(const Machine& m) const {
  return !handed_over_ && m.mouse.host_button_bits() != 0;
}

void PacingHost::let_go(Machine& m, PumpReason reason) {
  const std::uint16_t held = m.mouse.host_button_bits();
  HostEvent release{HostEvent::Kind::kRelease, {}, m.mouse.host_x(), m.mouse.host_y(), 0};
  release.button = static_cast<std::uint16_t>(held & -held);
  if (reason != PumpReason::kBusy && deliverable(release, reason, m.mouse)) {
    platform::deliver(m, release);
  }
  // The window learns what is held from the machine, and the user's input is still dropped.
  inner_.idle(m, 0);
}

void PacingHost::hand_over() {
  if (handed_over_) return;
  handed_over_ = true;
  inner_.set_status("");
}

void PacingHost::idle_until(Machine& m, Time until) {
  const Time now = clock_();
  if (!finished() && next_->kind == ScriptEvent::Kind::kMove && due_ > glide_start_) {
    const ScriptEvent& e = *next_;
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
  const ScriptEvent e = *next_;
  if (e.kind == ScriptEvent::Kind::kClose) {
    advance();
    throw ProgramExit("the lesson closed the window");
  }
  if (is_history_step(e)) {
    advance();
    throw_history_step(e);
  }
  if (e.kind == ScriptEvent::Kind::kMove) inner_.point_at(e.x, e.y);
  if (e.kind != ScriptEvent::Kind::kIdle) platform::deliver(m, host_event(e, typed_));
  // A typed text goes a character at a time.
  if (e.kind != ScriptEvent::Kind::kType || ++typed_ >= e.pumps) {
    typed_ = 0;
    advance();
  }
  schedule(m);
  // What the user did meanwhile is forgotten, up to this very event.
  inner_.idle(m, 0);
}

void PacingHost::pump(Machine& m, PumpReason reason) {
  if (finished()) {
    if (holds(m)) {
      let_go(m, reason);
      return;
    }
    hand_over();
    inner_.pump(m, reason);
    return;
  }
  // A computation takes no events, but the window stays alive; a window
  // closed during it closes where the screen is as the window's was.
  if (reason == PumpReason::kBusy) {
    inner_.idle(m, 0);
    if (closes_while_busy(*next_, m, screen_at_input_)) deliver(m);
    return;
  }
  screen_at_input_ = m.fb.generation();
  if (clock_() < due_) {
    idle_until(m, due_);
    return;
  }
  if (is_input(*next_) && !deliverable(host_event(*next_, typed_), reason, m.mouse)) {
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
    const bool real = next_->kind != ScriptEvent::Kind::kIdle;
    deliver(m);
    if (real) return;
  }
  // A blocking read takes a release at once, as it takes any mouse event.
  if (holds(m)) {
    let_go(m, PumpReason::kMouse);
    return;
  }
  hand_over();
  inner_.wait(m);
}

}  // namespace kd::platform
