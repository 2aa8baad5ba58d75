// The window's side of a lesson (a script played over the window): kept
// alive while the user's input is dropped, the desktop's pointer showing
// where the played one goes.

#include "hosts/sdl/sdl_host.h"
#include "machine/machine.h"

namespace kd::platform {

void SdlHost::forget_input(const Machine& m) {
  queue_.clear();
  pending_scan_.reset();
  skip_text_ = false;
  queued_x_ = m.mouse.host_x();
  queued_y_ = m.mouse.host_y();
  held_ = m.mouse.host_button_bits();
}

void SdlHost::point_at(int x, int y) {
  if (x == pointed_x_ && y == pointed_y_) return;
  pointed_x_ = x;
  pointed_y_ = y;
  int wx = 0, wy = 0;
  SDL_RenderLogicalToWindow(renderer_, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                            &wx, &wy);
  SDL_WarpMouseInWindow(window_, wx, wy);
}

}  // namespace kd::platform
