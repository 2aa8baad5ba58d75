#include "hosts/script/history_host.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "machine/machine.h"

namespace kd::platform {

namespace {}  // namespace

std::string without_close(std::string script) {
  // From the end, past blank lines and comments, to the last command.
  std::size_t end = script.size();
  while (end > 0) {
    const std::size_t stop = script[end - 1] == '\n' ? end - 1 : end;
    const std::size_t nl = stop == 0 ? std::string::npos : script.rfind('\n', stop - 1);
    const std::size_t line = nl == std::string::npos ? 0 : nl + 1;
    const std::string_view text = std::string_view(script).substr(line, stop - line);
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || text[first] == '#') {
      end = line;
      continue;
    }
    if (text.substr(first).starts_with("close")) script.resize(line);
    return script;
  }
  return script;
}

HistoryHost::HistoryHost(Host& source, std::uint64_t limit) : source_(source), limit_(limit) {}

namespace {

// How long a step may replay unseen, and how often the window is kept
// alive after that.
constexpr std::chrono::milliseconds kQuietReplay{300};
constexpr std::chrono::milliseconds kAliveEvery{50};

// Whether lines hold a key or a button press: what leaves a checkpoint.
bool is_deed(std::string_view lines) {
  while (!lines.empty()) {
    if (lines.starts_with("key ") || lines.starts_with("press ")) return true;
    const std::size_t nl = lines.find('\n');
    if (nl == std::string_view::npos) break;
    lines.remove_prefix(nl + 1);
  }
  return false;
}

}  // namespace

std::string HistoryHost::write(std::string_view bytes) {
  if (!recording_) return "";
  const bool deed = is_deed(bytes);
  if (at_) {
    if (!deed) {
      // Pointer moves and a button let go are not yet a new branch.
      since_.append(bytes);
      return "";
    }
    // A new branch from the checkpoint: the way forward it had is dropped.
    log_.resize(checkpoints_[*at_]);
    checkpoints_.resize(*at_ + 1);
    at_.reset();
    log_.append(since_);
    since_.clear();
  }
  log_.append(bytes);
  if (deed) deeds_end_ = log_.size();
  return "";
}

void HistoryHost::make_recorder() {
  recording_ = false;
  recorder_.reset();
  const std::uint64_t used =
      std::min<std::uint64_t>(at_ ? checkpoints_[*at_] : log_.size(), limit_);
  // A limit of 0 would be none: with no room left, one byte is too many.
  recorder_ = std::make_unique<RecordingHost>(
      source_, [this](std::string_view bytes) { return write(bytes); }, "the session's history",
      std::max<std::uint64_t>(limit_ - used, 1));
  recorder_->write_history_steps(false);
  recorder_->on_full([this] {
    full_ = true;
    const std::uint64_t mib = (limit_ + (std::uint64_t{1} << 20) - 1) >> 20;
    source_.set_status("session kept to its first " + std::to_string(mib) +
                       " MiB; Back reaches only diagrams in them");
  });
  // A step back from a full branch has room again for a new one.
  if (full_) {
    full_ = false;
    source_.set_status("");
  }
  recording_ = true;
}

template <typename Call>
void HistoryHost::live(Call call) {
  try {
    call();
  } catch (const HistoryStep& s) {
    step(s.direction());
  } catch (const ProgramExit&) {
    closed_ = true;
    throw;
  }
}

void HistoryHost::start(Machine& m) {
  closed_ = false;
  busy_ = false;
  if (replay_) {
    replay_->start(m);
    return;
  }
  make_recorder();
  if (!started_) live([&] { recorder_->start(m); });
  started_ = true;
}

void HistoryHost::keep_alive(Machine& m) {
  // Diagrams no longer in the cache are computed again: past a moment, the
  // window is kept alive meanwhile, showing the replay, and says what it does.
  const auto now = std::chrono::steady_clock::now();
  if (now - replay_started_ < kQuietReplay || now - kept_alive_ < kAliveEvery) return;
  kept_alive_ = now;
  // The source knows this run's screen before anything of it can show it.
  source_.present(m.fb);
  if (!progress_shown_) {
    progress_shown_ = true;
    source_.set_status("replaying the session to the checkpoint ...");
  }
  live([&] { source_.idle(m, 0); });
}

void HistoryHost::hand_over(Machine& m) {
  if (progress_shown_) source_.set_status("");
  progress_shown_ = false;
  replay_.reset();
  busy_ = false;
  make_recorder();
  // The source still knows the last run's screen, which is gone.
  source_.present(m.fb);
  // What the user did while it replayed was meant for the screen before;
  // the desktop's pointer goes where the program has it.
  // A close or a step meanwhile is recorded as any other.
  live([&] { recorder_->idle(m, 0); });
  source_.point_at(m.mouse.host_x(), m.mouse.host_y());
  if (!arrival_.empty()) source_.note(arrival_);
  arrival_.clear();
}

void HistoryHost::checkpoint() {
  busy_ = false;
  if (full_) return;
  // The pumps before this one belong to the way here.
  recorder_->finish();
  if (full_ || !recorder_->ok()) return;
  if (at_) return;  // no key or press since the step: no new diagram either
  if (checkpoints_.empty() || checkpoints_.back() != log_.size()) {
    checkpoints_.push_back(log_.size());
  }
  if (on_checkpoint_) on_checkpoint_();
}

void HistoryHost::step(HistoryStep::Direction direction) {
  const bool back = direction == HistoryStep::Direction::kBack;
  // Where the session is, by what the user did: after a step, its
  // checkpoint; else the end of the last key or press (a button let go and
  // the pointer's moves after a diagram leave it at its checkpoint).
  const std::size_t now = at_     ? checkpoints_[*at_]
                          : full_ ? std::numeric_limits<std::size_t>::max()  // past all it holds
                                  : deeds_end_;
  std::optional<std::size_t> target;
  if (back) {
    const auto before = std::lower_bound(checkpoints_.begin(), checkpoints_.end(), now);
    if (before != checkpoints_.begin()) {
      target = static_cast<std::size_t>(before - checkpoints_.begin()) - 1;
    }
  } else {
    const auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), now);
    if (after != checkpoints_.end())
      target = static_cast<std::size_t>(after - checkpoints_.begin());
  }
  if (!target) {
    source_.note(back ? "Back: nothing to go back to (no diagram before this one)"
                      : "Forward: nothing to go forward to");
    return;
  }
  // The recorder's last lines are of the state left behind.
  recording_ = false;
  at_ = *target;
  since_.clear();
  replay_ = std::make_unique<ScriptHost>(std::string_view(log_).substr(0, checkpoints_[*at_]));
  replay_started_ = std::chrono::steady_clock::now();
  arrival_ = std::string(back ? "Back" : "Forward") + ": diagram " + std::to_string(*at_ + 1) +
             " of " + std::to_string(checkpoints_.size());
  throw Restart();
}

void HistoryHost::pump(Machine& m, PumpReason reason) {
  if (replay_) {
    if (reason == PumpReason::kBusy || !replay_->finished()) {
      replay_->pump(m, reason);
      if (reason == PumpReason::kBusy) keep_alive(m);
      return;
    }
    hand_over(m);
  }
  if (reason == PumpReason::kBusy) {
    busy_ = true;
  } else if (busy_) {
    checkpoint();
  }
  live([&] { recorder_->pump(m, reason); });
}

void HistoryHost::wait(Machine& m) {
  if (replay_) {
    if (!replay_->finished()) {
      try {
        replay_->wait(m);
        return;
      } catch (const ScriptExhausted&) {
        // Only waits were left: the checkpoint is here.
      }
    }
    hand_over(m);
  }
  if (busy_) checkpoint();
  // A step with nowhere to go has delivered nothing: wait on.
  while (true) {
    bool stepped = false;
    try {
      recorder_->wait(m);
    } catch (const HistoryStep& s) {
      step(s.direction());
      stepped = true;
    } catch (const ProgramExit&) {
      closed_ = true;
      throw;
    }
    if (!stepped) return;
  }
}

void HistoryHost::present(const Framebuffer& fb) {
  if (!replay_) source_.present(fb);
}

std::string HistoryHost::session() const {
  return without_close(at_ ? log_.substr(0, checkpoints_[*at_]) + since_ : log_);
}

std::string HistoryHost::session_at_checkpoint() const {
  if (checkpoints_.empty()) return "";
  return log_.substr(0, at_ ? checkpoints_[*at_] : checkpoints_.back());
}

}  // namespace kd::platform
