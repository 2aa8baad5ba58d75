#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kd::platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// A run of set pixels along one row of a small bitmap (a glyph).
struct PixelRun {
  int row = 0;
  int col = 0;  // first pixel
  int length = 0;
};

// The 640 x 480 screen of colour indexes 0-15. Writes outside it are dropped,
// so no caller can corrupt memory with a coordinate a zoom produced.
class Framebuffer {
 public:
  Framebuffer() { clear(0); }

  static bool contains(long x, long y) {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
  }

  void set(long x, long y, std::uint8_t colour) {
    if (!contains(x, y)) return;
    pixels_[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] =
        static_cast<std::uint8_t>(colour & 0x0F);
    ++generation_;
  }

  std::uint8_t get(long x, long y) const {
    if (!contains(x, y)) return 0;
    return pixels_[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
  }

  void clear(std::uint8_t colour) {
    pixels_.fill(static_cast<std::uint8_t>(colour & 0x0F));
    ++generation_;
  }

  // Fills the clipped span [x1, x2] of row y; the caller has ordered x1 <= x2.
  void fill_row(long x1, long x2, long y, std::uint8_t colour);
  // Fills the clipped rectangle [x1, x2] x [y1, y2]; the caller has ordered both.
  void fill_rect(long x1, long x2, long y1, long y2, std::uint8_t colour);

  // Fills the runs of a width x height bitmap whose upper-left pixel is at
  // (x, y); each run lies within the bitmap. A bitmap wholly on the screen
  // is clipped once, not run by run.
  void fill_runs(long x, long y, int width, int height, std::span<const PixelRun> runs,
                 std::uint8_t colour);

  const std::uint8_t* data() const { return pixels_.data(); }
  const std::uint8_t* row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * kScreenWidth;
  }

  // Counts changes, so a host presents only when something was drawn.
  std::uint64_t generation() const { return generation_; }

 private:
  std::array<std::uint8_t, static_cast<std::size_t>(kScreenWidth) * kScreenHeight> pixels_{};
  std::uint64_t generation_ = 0;
};

}  // namespace kd::platform
