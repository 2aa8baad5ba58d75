#include "machine/mouse_driver.h"

#include <algorithm>

namespace kd::platform {

void MouseDriver::host_move(int x, int y) {
  raw_x_ = x;
  raw_y_ = y;
}

int MouseDriver::x() const {
  return std::clamp(raw_x_, xmin_, xmax_);
}
int MouseDriver::y() const {
  return std::clamp(raw_y_, ymin_, ymax_);
}

void MouseDriver::call(MouseRegs& regs) {
  if (!installed_) {
    // Without a driver the interrupt vector points at an IRET: nothing changes,
    // so a reset leaves AX = 0 (the caller loaded the function number 0).
    return;
  }
  switch (regs.ax) {
    case 0:
      reset_ = true;
      hide_counter_ = 1;
      xmin_ = 0;
      xmax_ = 639;
      ymin_ = 0;
      ymax_ = 479;
      regs.ax = 0xFFFF;
      regs.bx = kDefaultButtons;
      break;
    case 1:
      if (hide_counter_ > 0) --hide_counter_;
      break;
    case 2:
      ++hide_counter_;
      break;
    case 3:
      regs.bx = buttons_;
      regs.cx = static_cast<std::uint16_t>(x());
      regs.dx = static_cast<std::uint16_t>(y());
      break;
    case 8: {
      int lo = static_cast<std::int16_t>(regs.cx);
      int hi = static_cast<std::int16_t>(regs.dx);
      ymin_ = std::min(lo, hi);
      ymax_ = std::max(lo, hi);
      break;
    }
    default:
      break;
  }
}

}  // namespace kd::platform
