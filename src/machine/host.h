#pragma once

#include <stdexcept>
#include <string>

namespace kd::platform {

class Framebuffer;
struct Machine;

// Why the program hands control to the host.
enum class PumpReason {
  kKeyboard,  // the program asks whether a key is waiting
  kMouse,     // the program reads the mouse driver
  kBusy,      // a long computation that must keep the window alive
};

// Where events come from and where frames go: a real window or a script.
// The program never knows which.
class Host {
 public:
  virtual ~Host() = default;
  // Called once before the program starts on m (m is current, its mouse
  // layer fresh); a window puts the driver's pointer where the desktop's is.
  virtual void start(Machine& /*m*/) {}
  // Delivers what has happened since the last call into the machine; never blocks.
  virtual void pump(Machine& m, PumpReason reason) = 0;
  // Blocks until at least one event has been delivered.
  virtual void wait(Machine& m) = 0;
  // Shows the framebuffer if it changed; the host limits the rate.
  virtual void present(const Framebuffer& fb) = 0;

  // For a host that plays input of its own over this one (a lesson in the
  // window), while it plays: keeps this host alive without delivering
  // anything. Shows the frame, forgets what the user did, throws
  // ProgramExit when the window was closed, and waits up to wait_ms for
  // something to happen.
  virtual void idle(Machine& /*m*/, int /*wait_ms*/) {}
  // Shows the user where a played pointer goes: the window moves the
  // desktop's pointer to screen pixel (x, y).
  virtual void point_at(int /*x*/, int /*y*/) {}
  // A short line shown beside the program (the window's title); empty for none.
  virtual void set_status(const std::string& /*text*/) {}
  // A short note shown for a moment (the window flashes it in its title).
  virtual void note(const std::string& /*text*/) {}
};

// A host around another: passes on each call it does not take itself.
class HostWrapper : public Host {
 public:
  explicit HostWrapper(Host& inner) : inner_(inner) {}
  // Not copyable: HostWrapper(another_wrapper) would otherwise be a copy
  // and wrap the other's inner host, skipping the other; to wrap a wrapper,
  // pass it as a Host&.
  HostWrapper(const HostWrapper&) = delete;
  HostWrapper& operator=(const HostWrapper&) = delete;
  void start(Machine& m) override { inner_.start(m); }
  void pump(Machine& m, PumpReason reason) override { inner_.pump(m, reason); }
  void wait(Machine& m) override { inner_.wait(m); }
  void present(const Framebuffer& fb) override { inner_.present(fb); }
  void idle(Machine& m, int wait_ms) override { inner_.idle(m, wait_ms); }
  void point_at(int x, int y) override { inner_.point_at(x, y); }
  void set_status(const std::string& text) override { inner_.set_status(text); }
  void note(const std::string& text) override { inner_.note(text); }

 protected:
  Host& inner_;
};

// Thrown by a host when the program must end now (the window was closed).
// The start-up function catches it and restores the screen.
class ProgramExit : public std::runtime_error {
 public:
  explicit ProgramExit(const std::string& why) : std::runtime_error(why) {}
};

// Thrown by the script host when the program waits for input it does not have.
class ScriptExhausted : public std::runtime_error {
 public:
  explicit ScriptExhausted(const std::string& why) : std::runtime_error(why) {}
};

}  // namespace kd::platform
