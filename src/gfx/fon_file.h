#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "gfx/bitmap_face.h"

namespace kd::gfx {

// Reads every font resource of a Windows .FON (or .FNT) file through
// FreeType, from the file's bytes in memory (see font_bytes.h for which files
// are read). Throws std::runtime_error with the reason when the file cannot
// be read or holds no Windows bitmap font.
std::vector<BitmapFace> read_fon_file(const std::string& path);

// The same for a file's bytes; source names it in the faces.
std::vector<BitmapFace> read_fon_bytes(const std::vector<unsigned char>& bytes,
                                       const std::string& source);

// What decoding may keep of one face and of one file's faces together. A
// file's glyphs may all point at one bitmap and its resources at one font,
// so its size does not bound what it decodes to; a file that would keep
// more is refused with the reason. The largest face we know, Helv's 20
// pixels, keeps 60 KB, the largest file (Wine's ssee1256.fon) 166 KB.
inline constexpr std::size_t kMaxFaceBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
// And all registered files together: a folder of files each within its
// budget (the registry refuses a file beyond it).
inline constexpr std::size_t kMaxRegisteredBytes = std::size_t{64} << 20;

// The memory a decoded face keeps: its glyph table, names and runs.
std::size_t decoded_bytes(const BitmapFace& face);

}  // namespace kd::gfx
