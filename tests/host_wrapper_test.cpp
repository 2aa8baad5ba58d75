// A host around another passes on every call it does not take itself, with
// its arguments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/host.h"
#include "machine/machine.h"

namespace kd::platform {
namespace {

class LoggingHost : public Host {
 public:
  std::vector<std::string> calls;
  void start(Machine&) override { calls.push_back("start"); }
  void pump(Machine&, PumpReason r) override {
    calls.push_back("pump " + std::to_string(static_cast<int>(r)));
  }
  void wait(Machine&) override { calls.push_back("wait"); }
  void present(const Framebuffer&) override { calls.push_back("present"); }
  void idle(Machine&, int ms) override { calls.push_back("idle " + std::to_string(ms)); }
  void point_at(int x, int y) override {
    calls.push_back("point_at " + std::to_string(x) + " " + std::to_string(y));
  }
  void set_status(const std::string& text) override { calls.push_back("status " + text); }
};

// Takes the frames itself, passes on the rest.
class FrameTaker : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  int frames = 0;
  void present(const Framebuffer&) override { ++frames; }
};

TEST(HostWrapper, PassesOnWhatItDoesNotTake) {
  Machine m;
  LoggingHost inner;
  FrameTaker outer(inner);
  Host& h = outer;
  h.start(m);
  h.pump(m, PumpReason::kBusy);
  h.wait(m);
  h.present(m.fb);
  h.idle(m, 25);
  h.point_at(639, -1);
  h.set_status("Playing");
  EXPECT_EQ(inner.calls, (std::vector<std::string>{"start", "pump 2", "wait", "idle 25",
                                                   "point_at 639 -1", "status Playing"}));
  EXPECT_EQ(outer.frames, 1);
  // A plain wrapper passes on the frames too.
  HostWrapper plain(inner);
  plain.present(m.fb);
  EXPECT_EQ(inner.calls.back(), "present");
}

}  // namespace
}  // namespace kd::platform
