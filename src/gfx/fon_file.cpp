#include "gfx/fon_file.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "gfx/font_bytes.h"

namespace kd::gfx {

namespace {

struct LibraryDeleter {
  void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

Face open_face(FT_Library lib, const std::vector<unsigned char>& bytes, FT_Long index) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &face) !=
      0) {
    return nullptr;
  }
  return Face(face);
}

// Thrown when a face's runs would outgrow what it may keep.
struct OverBudget {};

// Appends the runs of set pixels along one packed row (the first pixel in
// a byte's top bit) to ink, 64 pixels at a time, never past max_runs.
void add_runs(const unsigned char* row, int width, int y, std::vector<platform::PixelRun>& ink,
              std::size_t first, std::size_t max_runs) {
  for (int x = 0; x < width; x += 64) {
    const int n = std::min(64, width - x);
    std::uint64_t bits = 0;
    for (int k = 0; k < (n + 7) / 8; ++k) {
      bits |= std::uint64_t{row[x / 8 + k]} << (56 - 8 * k);
    }
    if (n < 64) bits &= ~(~std::uint64_t{0} >> n);
    int pos = x;
    while (bits != 0) {
      const int gap = std::countl_zero(bits);
      bits <<= gap;
      pos += gap;
      const int length = std::countl_one(bits);
      bits = length < 64 ? bits << length : 0;
      // A run across the 64-pixel boundary continues the previous one.
      if (ink.size() > first && ink.back().row == y && ink.back().col + ink.back().length == pos) {
        ink.back().length += length;
      } else {
        if (ink.size() >= max_runs) throw OverBudget{};
        ink.push_back(platform::PixelRun{y, pos, length});
      }
      pos += length;
    }
  }
}

Glyph read_glyph(FT_Face face, FT_UInt index, int ascent, std::vector<platform::PixelRun>& ink,
                 std::size_t max_runs) {
  Glyph g;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP || slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
    return g;
  }
  const FT_Bitmap& bm = slot->bitmap;
  g.advance = static_cast<int>(slot->advance.x >> 6);
  g.width = static_cast<int>(bm.width);
  g.rows = static_cast<int>(bm.rows);
  g.left = slot->bitmap_left;
  g.top = ascent - slot->bitmap_top;
  g.first_run = ink.size();
  for (int y = 0; y < g.rows; ++y) {
    add_runs(bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch, g.width, y, ink, g.first_run,
             max_runs);
  }
  g.runs = ink.size() - g.first_run;
  return g;
}

}  // namespace

std::size_t decoded_bytes(const BitmapFace& face) {
  return sizeof(BitmapFace) + face.name.capacity() + face.source.capacity() +
         face.ink.capacity() * sizeof(platform::PixelRun);
}

std::vector<BitmapFace> read_fon_file(const std::string& path) {
  return read_fon_bytes(read_font_file_bytes(path), path);
}

std::vector<BitmapFace> read_fon_bytes(const std::vector<unsigned char>& bytes,
                                       const std::string& source) {
  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw) != 0) throw std::runtime_error("FreeType cannot start");
  Library lib(raw);

  Face probe = open_face(lib.get(), bytes, -1);
  if (!probe) throw std::runtime_error("not a font file FreeType can read");
  const FT_Long count = probe->num_faces;
  probe.reset();

  std::vector<BitmapFace> faces;
  std::size_t kept = 0;  // by the faces read so far
  for (FT_Long i = 0; i < count; ++i) {
    const std::string resource = "font resource " + std::to_string(i);
    Face face = open_face(lib.get(), bytes, i);
    if (!face) throw std::runtime_error(resource + " is damaged");
    FT_WinFNT_HeaderRec header;
    if (FT_Get_WinFNT_Header(face.get(), &header) != 0) {
      throw std::runtime_error("not a Windows bitmap font");
    }
    // The FNT driver leaves its one charmap unselected; without it every
    // character would come out as the default glyph.
    if (face->num_charmaps < 1 || FT_Set_Charmap(face.get(), face->charmaps[0]) != 0) {
      throw std::runtime_error(resource + " has no character map");
    }
    BitmapFace f;
    f.name = face->family_name != nullptr ? face->family_name : "";
    f.source = source;
    f.pix_height = header.pixel_height;
    f.avg_width = header.avg_width;
    f.weight = header.weight;
    f.charset = header.charset;
    f.ascent = header.ascent;
    // Whichever budget is nearer bounds this face.
    const std::size_t file_left = kept < kMaxFileBytes ? kMaxFileBytes - kept : 0;
    const bool file_nearer = file_left < kMaxFaceBytes;
    const std::size_t room = file_nearer ? file_left : kMaxFaceBytes;
    const std::string over =
        file_nearer ? "its faces decode to more than " + std::to_string(kMaxFileBytes >> 20) +
                          " MiB, the most a file may keep"
                    : resource + " decodes to more than " + std::to_string(kMaxFaceBytes >> 20) +
                          " MiB, the most a face may keep";
    const std::size_t fixed = decoded_bytes(f);
    if (fixed > room) throw std::runtime_error(over);
    const std::size_t max_runs = (room - fixed) / sizeof(platform::PixelRun);
    // About two runs a glyph row; capped, since the header's height is the
    // file's word.
    f.ink.reserve(std::min({std::size_t{512} * header.pixel_height, std::size_t{65536}, max_runs}));
    try {
      for (unsigned code = 0; code < 256; ++code) {
        // Index 0 is the font's default character.
        FT_UInt index = FT_Get_Char_Index(face.get(), code);
        f.glyphs[code] = read_glyph(face.get(), index, f.ascent, f.ink, max_runs);
      }
    } catch (const OverBudget&) {
      throw std::runtime_error(over);
    }
    // Kept as long as the program runs: no spare room.
    f.ink.shrink_to_fit();
    kept += decoded_bytes(f);
    faces.push_back(std::move(f));
  }
  if (faces.empty()) throw std::runtime_error("holds no font resource");
  return faces;
}

}  // namespace kd::gfx
