#pragma once

#include <string>

#include "hosts/script/script_host.h"
#include "machine/host.h"

namespace kd::platform {

// Plays a script at once, then hands the program to another host (a kept
// session continued in the window): while the script plays the other host
// is only kept alive (its input is forgotten, a close still ends the
// program, and it shows the screen); once the program waits for input the
// script does not have, the other host's pointer goes where the script left
// the program's, and its input is the program's from then on.
class HandOverHost : public Host {
 public:
  HandOverHost(ScriptHost& first, Host& then) : first_(first), then_(then) {}
  HandOverHost(const HandOverHost&) = delete;
  HandOverHost& operator=(const HandOverHost&) = delete;

  void start(Machine& m) override { first_.start(m); }
  void pump(Machine& m, PumpReason reason) override;
  void wait(Machine& m) override;
  void present(const Framebuffer& fb) override { then_.present(fb); }
  void idle(Machine& m, int wait_ms) override { then_.idle(m, wait_ms); }
  void point_at(int x, int y) override { then_.point_at(x, y); }
  void set_status(const std::string& text) override { then_.set_status(text); }
  void note(const std::string& text) override { then_.note(text); }

  // Whether the script has been played and the other host has the program.
  bool handed_over() const { return handed_over_; }

 private:
  void hand_over(Machine& m);

  ScriptHost& first_;
  Host& then_;
  bool handed_over_ = false;
};

}  // namespace kd::platform
