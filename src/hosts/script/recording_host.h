#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "machine/host.h"
#include "os/write_file.h"

namespace kd::platform {

// Wraps a host and writes, as the session goes, a script (docs/SCRIPTS.md)
// of what each of its pumps delivered: a key, a pointer move, a button, or
// nothing, counted into "wait N". Hosts deliver one event a pump by the rule
// the script host plays by, so the script replays the session exactly. The
// lines of a pump are written at its end in one write, whole or not at all:
// a killed program or a full disk leaves a script that ends on a whole line
// and replays up to its last event. An end by a closed window is written as
// "close", during a computation as "close N" (N: the screen's changes since
// the last pump that could deliver), where the replay closes too.
class RecordingHost : public HostWrapper {
 public:
  // out stays the caller's; name is what messages call it. With a limit,
  // recording stops before the pump whose lines would take the script past
  // that many bytes (0: no limit).
  RecordingHost(Host& inner, os::OutputStream& out, std::string name, std::uint64_t limit = 0);
  // The same into write, which writes all of its bytes or returns the reason.
  using Writer = std::function<std::string(std::string_view)>;
  RecordingHost(Host& inner, Writer write, std::string name, std::uint64_t limit = 0);
  ~RecordingHost() override;
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  void start(Machine& m) override;
  void pump(Machine& m, PumpReason reason) override;
  void wait(Machine& m) override;
  // Delivers nothing, but a close or a step of the host below is written.
  void idle(Machine& m, int wait_ms) override;

  // Writes the waits not yet written.
  void finish();
  // False once a write has failed (the message is on stderr).
  bool ok() const { return ok_; }
  // True once recording has stopped at the limit.
  bool full() const { return full_; }
  // Called once, when recording stops at the limit.
  void on_full(std::function<void()> f) { on_full_ = std::move(f); }
  // Whether a "back" or "forward" of the host below is written where it
  // came (by default it is); the history's own record of the branch leaves
  // them out.
  void write_history_steps(bool on) { history_steps_ = on; }

 private:
  // What a host can change in the machine.
  struct Input {
    std::size_t keys = 0;
    int x = 0, y = 0;
    std::uint16_t buttons = 0;
  };
  static Input look(const Machine& m);
  // Writes what changed since before; true if anything did.
  bool write_changes(const Machine& m, const Input& before);
  void write_waits();
  void line(const std::string& text);
  // Writes the lines not yet written.
  void write_pending();
  template <typename Call>
  void forward(Machine& m, bool counts_when_idle, Call call);
  // A pump that may deliver input: where a close during a computation is counted from.
  void note_input_pump(const Machine& m);

  Writer write_;
  std::string name_;
  std::string pending_;     // whole lines not yet written
  std::uint64_t idle_ = 0;  // pumps that delivered nothing, not yet written
  std::uint64_t limit_ = 0;
  std::uint64_t written_ = 0;  // bytes written so far
  bool ok_ = true;
  bool full_ = false;
  std::function<void()> on_full_;
  bool history_steps_ = true;
  bool busy_ = false;                  // in a computation's pump
  std::uint64_t screen_at_input_ = 0;  // the screen's count of changes at the last input pump
};

// The script line that gives keystroke k: its name in the key table when
// that names exactly k, else the raw "key CH SCAN".
std::string key_line(std::uint8_t ch, std::uint8_t scan);

}  // namespace kd::platform
