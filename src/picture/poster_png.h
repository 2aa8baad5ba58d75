#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "picture/png_session.h"

namespace kd::picture {

// What a poster's file says besides its pixels.
struct PosterNotes {
  int dpi = 0;               // its resolution (pHYs); 0: none
  std::string_view session;  // the script it was drawn from (png_session.h)
  std::string_view options;  // the options that drew it (kPngPosterKeyword)
};

// Writes a two-colour PNG of width x height pixels, one bit a pixel: 0 the
// screen's white, 1 its red. fill(y, bits) gives row y, top down, as
// (width + 7) / 8 bytes, the leftmost pixel in the highest bit; it must not
// throw. Only one row is held at a time, besides the compressed file, which
// is put in place by os::replace_file, so a failure leaves what was there.
// Throws std::runtime_error naming the file. Returns what became of the
// session (left out over its cap, as write_png does).
SessionChunk write_two_colour_png(const std::string& path, int width, int height,
                                  const std::function<void(int, std::uint8_t*)>& fill,
                                  const PosterNotes& notes = {});

}  // namespace kd::picture
