// make_icons SCREEN.png X Y SIDE OUTDIR SIZE...: the desktop icons, cut from a
// screen of the program itself. The square of SIDE pixels at (X, Y) is scaled
// to each SIZE (down; up, pixel by pixel, for the web page's 512 px icon) and
// written as OUTDIR/SIZExSIZE/apps/kolvaro-draw.png,
// framed like the program's raised boxes. Scaling keeps the diagram's thin
// curves visible: a pixel takes the ink's colour in proportion to how much of
// its area is ink, that share boosted by how many screen pixels it covers.

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/palette.h"
#include "picture/png_io.h"

namespace {

using kd::platform::kPalette;
using kd::platform::Rgb;

constexpr std::uint8_t kWhite = 15;
constexpr std::uint8_t kDarkGrey = 8;

struct Square {
  int x, y, side;
};

std::vector<std::uint8_t> scale(const kd::picture::IndexedImage& screen, Square sq, int size) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  const double cell = static_cast<double>(sq.side) / size;
  const double boost = std::max(1.0, cell / 2);
  for (int ty = 0; ty < size; ++ty) {
    for (int tx = 0; tx < size; ++tx) {
      const int x0 = sq.x + static_cast<int>(tx * cell),
                x1 = sq.x + static_cast<int>((tx + 1) * cell);
      const int y0 = sq.y + static_cast<int>(ty * cell),
                y1 = sq.y + static_cast<int>((ty + 1) * cell);
      double r = 0, g = 0, b = 0;
      int ink = 0, all = 0;
      for (int y = y0; y < std::max(y1, y0 + 1); ++y) {
        for (int x = x0; x < std::max(x1, x0 + 1); ++x) {
          const std::uint8_t c = screen.pixels[static_cast<std::size_t>(y) * screen.width + x];
          ++all;
          if (c == kWhite) continue;
          ++ink;
          r += kPalette[c].r;
          g += kPalette[c].g;
          b += kPalette[c].b;
        }
      }
      const double share = std::min(1.0, boost * ink / all);
      const auto mix = [&](double sum) {
        const double ink_colour = ink > 0 ? sum / ink : 255.0;
        return static_cast<std::uint8_t>(255.0 + share * (ink_colour - 255.0) + 0.5);
      };
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(ty) * size + tx) * 4];
      p[0] = mix(r);
      p[1] = mix(g);
      p[2] = mix(b);
      p[3] = 255;
    }
  }
  return rgba;
}

// The raised bevel: white top and left edges, dark grey right and bottom.
void frame(std::vector<std::uint8_t>& rgba, int size) {
  const int width = std::max(1, size / 48);
  const auto put = [&](int x, int y, Rgb c) {
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  };
  for (int w = 0; w < width; ++w) {
    for (int i = w; i < size - w; ++i) {
      put(i, size - 1 - w, kPalette[kDarkGrey]);
      put(size - 1 - w, i, kPalette[kDarkGrey]);
      put(i, w, kPalette[7]);
      put(w, i, kPalette[7]);
    }
  }
}

void write_rgba(const std::string& path, const std::vector<std::uint8_t>& rgba, int size) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(size);
  png.height = static_cast<png_uint_32>(size);
  png.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), size * 4, nullptr) == 0) {
    std::string why = png.message;
    png_image_free(&png);
    throw std::runtime_error(path + ": cannot write PNG: " + why);
  }
}

int number(const char* text, int low, int high) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) {
    throw std::runtime_error(std::string("bad number '") + text + "'");
  }
  return static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: make_icons SCREEN.png X Y SIDE OUTDIR SIZE...\n");
    return 2;
  }
  try {
    const kd::picture::IndexedImage screen = kd::picture::read_png(argv[1]);
    const Square sq{number(argv[2], 0, screen.width - 1), number(argv[3], 0, screen.height - 1),
                    number(argv[4], 1, std::min(screen.width, screen.height))};
    if (sq.x + sq.side > screen.width || sq.y + sq.side > screen.height) {
      throw std::runtime_error("the square leaves the screen");
    }
    for (int i = 6; i < argc; ++i) {
      const int size = number(argv[i], 1, 4 * sq.side);
      std::vector<std::uint8_t> rgba = scale(screen, sq, size);
      frame(rgba, size);
      const std::filesystem::path dir = std::filesystem::path(argv[5]) /
                                        (std::to_string(size) + "x" + std::to_string(size)) /
                                        "apps";
      std::filesystem::create_directories(dir);
      write_rgba((dir / "kolvaro-draw.png").string(), rgba, size);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
