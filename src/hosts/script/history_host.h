#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosts/script/recording_host.h"
#include "hosts/script/script_host.h"
#include "hosts/script/script_size.h"
#include "machine/history_step.h"
#include "machine/host.h"

namespace kd::platform {

// Back and forward through a session, over the host its input comes from
// (the window, a script, or a script and then the window). The session is
// kept as the script of its branch (what RecordingHost writes of the
// source's input, without "back" and "forward") and its checkpoints: the
// places in that script where the program first waits for input after a
// computation. A HistoryStep from the source goes to the latest checkpoint
// before the last key or button press (from a checkpoint itself, or with
// only the pointer moved or a button let go since, the one before it), or
// forward again along the same branch until a key or press after a step
// starts a new one. Every run is exact, so going there is running the
// program again on a fresh machine: this host throws Restart out of the
// program, and in the next run replays the branch cut at that checkpoint,
// headless and without showing it, then hands the program to the source.
// A step with nowhere to go does nothing but say so (the source's note). A
// replay that takes longer than a moment (diagrams computed again) keeps the
// source alive (idle) and says so in its status.
// The program never learns of any of it.
class HistoryHost : public Host {
 public:
  // Ends a run of the program that must start again; run it again on a
  // fresh machine and this host.
  class Restart : public std::runtime_error {
   public:
    Restart() : std::runtime_error("the session goes to another checkpoint") {}
  };

  // The branch's script is kept to at most limit bytes; beyond that no
  // checkpoint is added, and the source's status says so.
  explicit HistoryHost(Host& source, std::uint64_t limit = kMaxScriptBytes);
  HistoryHost(const HistoryHost&) = delete;
  HistoryHost& operator=(const HistoryHost&) = delete;

  void start(Machine& m) override;
  void pump(Machine& m, PumpReason reason) override;
  void wait(Machine& m) override;
  // Not while replaying: the screen the user sees jumps to the checkpoint.
  void present(const Framebuffer& fb) override;
  void idle(Machine& m, int wait_ms) override { source_.idle(m, wait_ms); }
  void point_at(int x, int y) override { source_.point_at(x, y); }
  void set_status(const std::string& text) override { source_.set_status(text); }
  void note(const std::string& text) override { source_.note(text); }

  // The script that takes a fresh program to where the session is now (or,
  // after a step, to the checkpoint it went to), without a final "close".
  std::string session() const;
  // The same cut at the latest checkpoint; empty before the first.
  std::string session_at_checkpoint() const;
  // The checkpoints of the branch, and the one the session is at after a
  // step (nullopt: at the branch's end).
  std::size_t checkpoints() const { return checkpoints_.size(); }
  std::optional<std::size_t> at() const { return at_; }
  // Whether the branch reached the limit.
  bool full() const { return full_; }
  // Whether the last run ended by a close from the source (the window closed).
  bool closed() const { return closed_; }
  // Called after each new checkpoint.
  void on_checkpoint(std::function<void()> f) { on_checkpoint_ = std::move(f); }

 private:
  void make_recorder();
  void hand_over(Machine& m);
  void keep_alive(Machine& m);
  void checkpoint();
  // Goes to the checkpoint direction names (throws Restart), or says that
  // there is none.
  void step(HistoryStep::Direction direction);
  // Calls the source through the recorder, taking its steps and noting a close.
  template <typename Call>
  void live(Call call);
  std::string write(std::string_view bytes);

  Host& source_;
  std::uint64_t limit_;
  std::string log_;                       // the branch's script
  std::vector<std::size_t> checkpoints_;  // where in log_ each checkpoint is, rising
  std::optional<std::size_t> at_;         // the checkpoint a step went to, no key or press since
  std::string since_;                     // the recorder's lines since then
  std::size_t deeds_end_ = 0;             // where in log_ the last key or press ends
  std::unique_ptr<RecordingHost> recorder_;
  std::unique_ptr<ScriptHost> replay_;  // the branch to a checkpoint, while it replays
  bool started_ = false;
  bool recording_ = false;  // whether the recorder's lines go into log_
  bool busy_ = false;       // a computation's pump since the last pump that could deliver
  bool full_ = false;
  bool closed_ = false;
  std::string arrival_;  // the note for the user once the replay is done
  std::chrono::steady_clock::time_point replay_started_{}, kept_alive_{};
  bool progress_shown_ = false;
  std::function<void()> on_checkpoint_;
};

// script without the "close" it may end with (a recording of a window that
// was closed), so that it goes on where it was.
std::string without_close(std::string script);

}  // namespace kd::platform
