#pragma once

namespace kd::platform {

// The video mode the BIOS reports. The program starts in the 80 x 25 colour
// text mode a DOS prompt leaves, switches to 18 (640 x 480, 16 colours) and back.
struct VideoState {
  static constexpr int kStartMode = 3;
  int mode_at_start = kStartMode;
  int mode = kStartMode;
};

}  // namespace kd::platform
