/*
 * Fills a horizontal run of pixels, both ends included, after clipping it to the screen; the
 * generation moves on only when pixels are written.
 */
#include "platform/framebuffer.h"

#include <algorithm>

namespace kd::platform {

void Framebuffer::fill_row(long x1, long x2, long y, std::uint8_t colour) {
  if (y < 0 || y >= kScreenHeight) return;
  x1 = std::max(x1, 0L);
  x2 = std::min(x2, static_cast<long>(kScreenWidth - 1));
  if (x1 > x2) return;
  std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * kScreenWidth;
  std::fill(row + x1, row + x2 + 1, static_cast<std::uint8_t>(colour & 0x0F));
  ++generation_;
}

}  // namespace kd::platform
