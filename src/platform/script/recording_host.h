#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/host.h"

namespace kd::platform {

// Wraps a host and writes, as the session goes, a script (docs/SCRIPTS.md)
// of what each of its pumps delivered: a key, a pointer move, a button, or
// nothing, counted into "wait N". Hosts deliver one event a pump by the rule
// the script host plays by, so the script replays the session exactly. Each
// line is flushed as it is written: a killed program leaves a script that
// replays up to its last event. An end by a closed window is written as
// "close".
class RecordingHost : public Host {
 public:
  // out stays the caller's; name is what messages call it.
  RecordingHost(Host& inner, std::FILE* out, std::string name);
  ~RecordingHost() override;
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  void start(Machine& m) override;
  void pump(Machine& m, PumpReason reason) override;
  void wait(Machine& m) override;
  void present(const Framebuffer& fb) override { inner_.present(fb); }

  // Writes the waits not yet written.
  void finish();
  // False once a write has failed (the message is on stderr).
  bool ok() const { return ok_; }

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
  template <typename Call>
  void forward(Machine& m, bool counts_when_idle, Call call);

  Host& inner_;
  std::FILE* out_;
  std::string name_;
  std::uint64_t idle_ = 0;  // pumps that delivered nothing, not yet written
  bool ok_ = true;
};

// The script line that gives keystroke k: its name in the key table when
// that names exactly k, else the raw "key CH SCAN".
std::string key_line(std::uint8_t ch, std::uint8_t scan);

}  // namespace kd::platform
