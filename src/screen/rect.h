#pragma once

namespace kd {

// An axis-parallel rectangle on the screen, corners included.
struct Rect {
  short x1, y1, x2, y2;
};

}  // namespace kd
