#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kd::tools {

// One glyph cell: width pixels wide, the font's pixel height tall, row by row.
struct FntGlyph {
  int width = 0;
  std::vector<std::uint8_t> pixels;  // 1 where there is ink
};

// The fields of a Windows 2.0 raster font resource that we fill.
struct FntFont {
  std::string face;
  std::string copyright;  // at most 59 characters are kept
  int points = 0;
  int vert_res = 96;
  int horiz_res = 96;
  int pix_height = 0;
  int ascent = 0;
  int internal_leading = 0;
  int weight = 400;
  int charset = 255;
  int first_char = 32;
  int default_char = '?';
  int break_char = ' ';
  std::vector<FntGlyph> glyphs;  // first_char .. first_char + size - 1
};

// A version 2.0 FNT resource.
std::vector<std::uint8_t> build_fnt(const FntFont& font);

// An NE executable holding the fonts as FONT resources with a FONTDIR, as
// Windows and the old DOS graphics library read .FON files.
std::vector<std::uint8_t> build_fon(const std::vector<FntFont>& fonts, const std::string& module,
                                    const std::string& description);

}  // namespace kd::tools
