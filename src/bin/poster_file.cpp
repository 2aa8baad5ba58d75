#include "bin/poster_file.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "bin/progress.h"
#include "diagram/poster.h"
#include "os/program_name.h"
#include "picture/poster_png.h"
#include "record/seed_steps.h"

namespace kd {

void write_poster(const std::string& path, const Beschreibung& b, int w) {
  if (!is_seed_step(b.gen)) {
    throw std::runtime_error("no diagram to draw: the program never had its values");
  }
  Progress progress(stderr, std::string(platform::program_name()) + ": poster");
  const Poster poster =
      compute_poster(b, w, default_diagram_options(),
                     [&](std::size_t done, std::size_t total) { progress.update(done, total); });
  progress.finish();
  picture::write_two_colour_png(path, poster.width, poster.height, [&](int y, std::uint8_t* bits) {
    const std::size_t bytes = (poster.width + 7) / 8;
    std::fill(bits, bits + bytes, std::uint8_t{0});
    for (int x = 0; x < poster.width; ++x) {
      if (poster.point(x, y)) {
        bits[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
  });
}

}  // namespace kd
