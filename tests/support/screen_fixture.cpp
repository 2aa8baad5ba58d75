/*
 * Sets up the emulated PC that each screen test draws on and counts pixels in its framebuffer.
 */
#include "support/screen_fixture.h"

#include "gfx/graphics.h"
#include "hosts/script/script_host.h"
#include "input/mouse.h"

namespace kd::test {

ScreenTest::ScreenTest()
    : machine_(std::make_unique<platform::Machine>()),
      scope_(std::make_unique<platform::MachineScope>(*machine_)) {
  // Neither call names a machine, so scope_ must already have made machine_ the current one.
  ResetMouseLayer();
  gfx::setvideomode(gfx::kVres16Color);
}

ScreenTest::~ScreenTest() {
  scope_.reset();
}

void ScreenTest::use_script(const std::string& script) {
  host_ = std::make_unique<platform::ScriptHost>(script);
  // The machine gets a bare pointer; host_ keeps ownership.
  machine_->host = host_.get();
}

int ScreenTest::count(int x1, int y1, int x2, int y2, std::uint8_t c) const {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += machine_->fb.get(x, y) == c ? 1 : 0;
  }
  return n;
}

}  // namespace kd::test
