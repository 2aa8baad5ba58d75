// Builds HELV.FON, the program's "Helv" face, from the Adobe bitmap fonts
// that Debian ships in xfonts-75dpi and xfonts-100dpi, laid out in code page
// 437 with an OEM charset as DOS programs expect.
//
//   make_helv_fon OUT.FON [DIR75 DIR100]

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fon_writer.h"
#include "text/cp437.h"

namespace {

using kd::tools::FntFont;
using kd::tools::FntGlyph;

// dir is matched as text: "75" picks the 75 dpi folder and any other value the 100 dpi one, so a
// new row needs one of these two strings.
struct Source {
  const char* dir;  // 0 = 75 dpi folder, 1 = 100 dpi folder
  const char* file;
};

// Cells of 12, 14 and 20 pixels: the sizes the program asks for.
constexpr Source kSources[] = {
    {"75", "helvR10.pcf.gz"}, {"75", "helvR12.pcf.gz"}, {"100", "helvR14.pcf.gz"}};

// Returns fallback both when the property is missing and when it holds something other than a
// number, so callers cannot tell the two apart.
int bdf_int(FT_Face face, const char* name, int fallback) {
  BDF_PropertyRec p;
  if (FT_Get_BDF_Property(face, name, &p) != 0) return fallback;
  if (p.type == BDF_PROPERTY_TYPE_INTEGER) return static_cast<int>(p.u.integer);
  if (p.type == BDF_PROPERTY_TYPE_CARDINAL) return static_cast<int>(p.u.cardinal);
  return fallback;
}

// Draws one glyph into a cell as wide as its advance and height rows tall, with the baseline
// ascent rows below the top. The face must already have its bitmap size selected, as convert does.
FntGlyph convert_glyph(FT_Face face, FT_UInt index, int ascent, int height) {
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) throw std::runtime_error("glyph fails");
  FT_GlyphSlot slot = face->glyph;
  FntGlyph g;
  // Advances come in 64ths of a pixel: 640 >> 6 gives a width of 10.
  g.width = static_cast<int>(slot->advance.x >> 6);
  g.pixels.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(height), 0);
  const FT_Bitmap& bm = slot->bitmap;
  for (unsigned y = 0; y < bm.rows; ++y) {
    for (unsigned x = 0; x < bm.width; ++x) {
      const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
      // One bit per pixel, leftmost pixel in the highest bit: x = 10 is byte 1, shifted right by
      // 5.
      if (((row[x >> 3] >> (7 - (x & 7))) & 1) == 0) continue;
      // No bearings in FNT: ink left of the origin or past the advance is lost,
      // and so is the accent pixel above the ascent on some capitals.
      int cx = slot->bitmap_left + static_cast<int>(x);
      // bitmap_top counts rows up from the baseline: with ascent 11 and bitmap_top 8, the bitmap's
      // first row lands in cell row 3.
      int cy = ascent - slot->bitmap_top + static_cast<int>(y);
      if (cx < 0 || cx >= g.width || cy < 0 || cy >= height) continue;
      g.pixels[static_cast<std::size_t>(cy) * static_cast<std::size_t>(g.width) +
               static_cast<std::size_t>(cx)] = 1;
    }
  }
  return g;
}

FntFont convert(FT_Library lib, const std::string& path) {
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0)
    throw std::runtime_error("cannot open " + path);
  // The metrics read below belong to the selected size, so this has to come first.
  if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
    FT_Done_Face(face);
    throw std::runtime_error(path + " is not a bitmap font");
  }
  const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  // The descender is negative below the baseline. The shift rounds down, so -200 becomes -4 and
  // the descent 4: a partial row still gets a full one.
  const int descent = static_cast<int>(-(face->size->metrics.descender >> 6));
  FntFont f;
  f.face = "Helv";
  f.copyright = "Adobe Systems, DEC bitmaps; see HELV.LICENSE";
  f.pix_height = ascent + descent;
  f.ascent = ascent;
  f.vert_res = bdf_int(face, "RESOLUTION_Y", 75);
  f.horiz_res = bdf_int(face, "RESOLUTION_X", 75);
  // POINT_SIZE is in tenths of a point, rounded here: 100 gives 10. Without the property the
  // result is 0.
  f.points = (bdf_int(face, "POINT_SIZE", 0) + 5) / 10;
  // The em height in pixels, rounded: 10 points at 75 dpi give 786 / 72 = 10, so a 12 pixel cell
  // has an internal leading of 2.
  const int em = (f.points * f.vert_res + 36) / 72;
  f.internal_leading = std::max(0, f.pix_height - em);
  f.weight = 400;
  f.charset = 255;
  f.first_char = 32;
  f.default_char = '?';
  f.break_char = ' ';
  const FT_UInt fallback = FT_Get_Char_Index(face, '?');
  for (int code = f.first_char; code <= 255; ++code) {
    FT_UInt index = FT_Get_Char_Index(face, kd::kCp437ToUnicode[static_cast<std::size_t>(code)]);
    // Index 0 means the font lacks the character. A glyph is pushed even then, because its place
    // in the list stands for its code: code 65 must be entry 33.
    f.glyphs.push_back(convert_glyph(face, index != 0 ? index : fallback, ascent, f.pix_height));
  }
  FT_Done_Face(face);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s OUT.FON [DIR75 DIR100]\n", argv[0]);
    return 2;
  }
  const std::string dir75 = argc == 4 ? argv[2] : "/usr/share/fonts/X11/75dpi";
  const std::string dir100 = argc == 4 ? argv[3] : "/usr/share/fonts/X11/100dpi";
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return 1;
  try {
    std::vector<FntFont> fonts;
    std::string sizes;
    for (const Source& s : kSources) {
      std::string dir = std::string(s.dir) == "75" ? dir75 : dir100;
      fonts.push_back(convert(lib, dir + "/" + s.file));
      sizes += (sizes.empty() ? "" : ", ") + std::to_string(fonts.back().pix_height);
    }
    std::vector<std::uint8_t> fon =
        kd::tools::build_fon(fonts, "HELV", "FONTRES 100,96,96 : Helv " + sizes + " px");
    // Binary mode keeps Windows from expanding newline bytes, which would shift the offsets inside
    // the font file.
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(fon.data()), static_cast<std::streamsize>(fon.size()));
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    std::printf("%s: %zu bytes, cells %s px\n", argv[1], fon.size(), sizes.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_helv_fon: %s\n", e.what());
    // Also releases a face left open when convert_glyph throws inside convert, since the library
    // takes its faces with it.
    FT_Done_FreeType(lib);
    return 1;
  }
  FT_Done_FreeType(lib);
  return 0;
}
