#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/framebuffer.h"

namespace kd::platform {

// The part of the screen a frame must send: during a computation only a
// few new columns change from one frame to the next, and converting and
// sending just those keeps a frame well under a millisecond.
class FrameDiff {
 public:
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };

  // The rectangle around every pixel that differs from what was sent last
  // (all of it the first time), with its pixels as RGBA through the
  // palette in rgba, row by row; nullopt when nothing changed.
  std::optional<Rect> update(const Framebuffer& fb, std::vector<std::uint8_t>& rgba);

 private:
  std::vector<std::uint8_t> sent_;  // colour indexes as last sent; empty before the first
};

}  // namespace kd::platform
