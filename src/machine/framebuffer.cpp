/*
 * Fills spans, rectangles and glyph runs in the pixel array, cutting each to the screen and the
 * colour to its low four bits. A call that writes nothing leaves generation_ alone, so hosts see
 * no change. fill_runs() writes directly when the whole bitmap fits and otherwise hands each run
 * to fill_row().
 */
#include "machine/framebuffer.h"

#include <algorithm>
#include <cstring>

namespace kd::platform {

void Framebuffer::fill_row(long x1, long x2, long y, std::uint8_t colour) {
  if (y < 0 || y >= kScreenHeight) return;
  x1 = std::max(x1, 0L);
  x2 = std::min(x2, static_cast<long>(kScreenWidth - 1));
  // A span wholly off the screen ends up reversed: 700 to 720 becomes 700 to 639.
  if (x1 > x2) return;
  std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * kScreenWidth;
  std::fill(row + x1, row + x2 + 1, static_cast<std::uint8_t>(colour & 0x0F));
  ++generation_;
}

void Framebuffer::fill_rect(long x1, long x2, long y1, long y2, std::uint8_t colour) {
  // Clipped once for all its rows.
  x1 = std::max(x1, 0L);
  x2 = std::min(x2, static_cast<long>(kScreenWidth - 1));
  y1 = std::max(y1, 0L);
  y2 = std::min(y2, static_cast<long>(kScreenHeight - 1));
  if (x1 > x2 || y1 > y2) return;
  const int c = colour & 0x0F;
  const auto width = static_cast<std::size_t>(x2 - x1 + 1);
  // Steps through the index of each row's first pixel: x1 = 10 with rows 2 to 3 gives 1290 and
  // 1930.
  for (auto i = static_cast<std::size_t>(y1 * kScreenWidth + x1);
       i <= static_cast<std::size_t>(y2 * kScreenWidth + x1); i += kScreenWidth) {
    std::memset(&pixels_[i], c, width);
  }
  ++generation_;
}

void Framebuffer::fill_runs(long x, long y, int width, int height, std::span<const PixelRun> runs,
                            std::uint8_t colour) {
  // This one test covers the runs only because each lies within the bitmap; they are not clipped
  // below.
  if (x >= 0 && y >= 0 && x + width <= kScreenWidth && y + height <= kScreenHeight) {
    const int c = colour & 0x0F;
    const std::size_t origin =
        static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
    // Indexes rather than pointer sums: the checked builds check fewer.
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const PixelRun run = runs[i];
      std::memset(&pixels_[origin + static_cast<std::size_t>(run.row * kScreenWidth + run.col)], c,
                  static_cast<std::size_t>(run.length));
    }
    if (!runs.empty()) ++generation_;
    return;
  }
  for (const PixelRun& run : runs) {
    const long x1 = x + run.col;
    fill_row(x1, x1 + run.length - 1, y + run.row, colour);
  }
}

}  // namespace kd::platform
