/*
 * Iterates x = r * x * (1 - x) for one r per pixel column and inks the rows the values land on,
 * inside a one-pixel frame.
 */
#include "picture/icon.h"

#include <algorithm>

#include "machine/palette.h"

namespace kd::picture {

namespace {

std::uint32_t argb(const platform::Rgb& c) {
  return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

}  // namespace

std::vector<std::uint32_t> diagram_icon(int size) {
  // At least 4 keeps inner at 2 or more, so the division and the clamp range below stay valid.
  size = std::max(size, 4);
  const std::uint32_t paper = argb(platform::kPalette[15]);
  const std::uint32_t ink = argb(platform::kPalette[4]);
  const std::uint32_t frame = argb(platform::kPalette[8]);
  std::vector<std::uint32_t> px(static_cast<std::size_t>(size) * size, paper);
  auto at = [&](int x, int y) -> std::uint32_t& {
    return px[static_cast<std::size_t>(y) * size + x];
  };
  for (int i = 0; i < size; ++i) {
    at(i, 0) = at(i, size - 1) = at(0, i) = at(size - 1, i) = frame;
  }
  const int inner = size - 2;
  for (int c = 0; c < inner; ++c) {
    // Takes r at the column's centre: with inner 2, the columns get 3.1 and 3.7.
    const double r = 2.8 + 1.2 * (c + 0.5) / inner;
    double x = 0.5;
    // These steps are not drawn, so the arbitrary start at 0.5 leaves no trace.
    for (int i = 0; i < 400; ++i) x = r * x * (1 - x);
    for (int i = 0; i < 40 * size; ++i) {
      x = r * x * (1 - x);
      const int row = std::clamp(static_cast<int>((1 - x) * inner), 0, inner - 1);
      at(c + 1, row + 1) = ink;
    }
  }
  return px;
}

}  // namespace kd::picture
