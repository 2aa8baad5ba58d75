#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/framebuffer.h"

namespace kd::gfx {

// One glyph of a bitmap font, as the program draws it.
struct Glyph {
  int advance = 0;  // pixels to the next glyph
  int width = 0;    // bitmap size
  int rows = 0;
  int top = 0;  // first bitmap row, counted from the top of the cell
  int left = 0;
  // The ink: runs along the bitmap's rows, in the face's table of runs.
  std::size_t first_run = 0;
  std::size_t runs = 0;
};

// A Windows bitmap font resource, read once and kept in memory.
struct BitmapFace {
  std::string name;    // face name from the font header
  std::string source;  // file it came from, for messages
  int pix_height = 0;
  int avg_width = 0;
  int weight = 0;
  int charset = 0;  // 0 ANSI (code page 1252), 255 OEM
  int ascent = 0;
  std::array<Glyph, 256> glyphs;  // by the font's own character codes
  // All glyphs' runs in one table, so reading a face allocates little.
  std::vector<platform::PixelRun> ink;

  static constexpr int kAnsiCharset = 0;
  static constexpr int kOemCharset = 255;
};

}  // namespace kd::gfx
