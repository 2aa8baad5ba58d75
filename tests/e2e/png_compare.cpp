// png_compare A.png B.png: exit 0 when both show the same colour indexes of
// the 16-colour palette pixel for pixel, 1 when they differ, 2 on errors.

#include <cstdio>
#include <exception>

#include "picture/png_io.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: png_compare A.png B.png\n");
    return 2;
  }
  try {
    kd::picture::IndexedImage a = kd::picture::read_png(argv[1]);
    kd::picture::IndexedImage b = kd::picture::read_png(argv[2]);
    if (a.width != b.width || a.height != b.height) {
      std::printf("sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width, b.height);
      return 1;
    }
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) differ += a.pixels[i] != b.pixels[i];
    if (differ != 0) {
      std::printf("%zu pixels differ\n", differ);
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "png_compare: %s\n", e.what());
    return 2;
  }
}
