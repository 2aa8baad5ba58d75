/*
 * Compares the framebuffer with a copy of the colour indexes last sent and converts only the
 * rectangle around the differences. The copy is updated in the same call, so the caller has to
 * show each rectangle it gets.
 */
#include "hosts/web/web_frame.h"

#include <algorithm>
#include <cstring>

#include "machine/palette.h"

namespace kd::platform {

std::optional<FrameDiff::Rect> FrameDiff::update(const Framebuffer& fb,
                                                 std::vector<std::uint8_t>& rgba) {
  constexpr std::size_t kRow = kScreenWidth;
  Rect r;
  if (sent_.empty()) {
    sent_.assign(fb.data(), fb.data() + kRow * kScreenHeight);
    r = Rect{0, 0, kScreenWidth, kScreenHeight};
  } else {
    int top = kScreenHeight, bottom = -1, left = kScreenWidth, right = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
      const std::uint8_t* now = fb.row(y);
      std::uint8_t* was = &sent_[static_cast<std::size_t>(y) * kRow];
      if (std::memcmp(now, was, kRow) == 0) continue;
      top = std::min(top, y);
      bottom = y;
      // The rows are known to differ, so both scans stop inside the row without a bounds check.
      int first = 0, last = kScreenWidth - 1;
      while (now[first] == was[first]) ++first;
      while (now[last] == was[last]) --last;
      left = std::min(left, first);
      right = std::max(right, last);
      std::memcpy(was, now, kRow);
    }
    if (bottom < 0) return std::nullopt;
    // Both ends are inclusive: changes in columns 10 to 20 of rows 5 to 7 give 10, 5, 11, 3.
    r = Rect{left, top, right - left + 1, bottom - top + 1};
  }
  rgba.resize(static_cast<std::size_t>(r.width) * r.height * 4);
  std::uint8_t* out = rgba.data();
  for (int y = r.y; y < r.y + r.height; ++y) {
    const std::uint8_t* src = fb.row(y) + r.x;
    for (int x = 0; x < r.width; ++x) {
      const Rgb& c = kPalette[src[x] & 0x0F];
      out[0] = c.r;
      out[1] = c.g;
      out[2] = c.b;
      out[3] = 0xFF;
      out += 4;
    }
  }
  return r;
}

}  // namespace kd::platform
