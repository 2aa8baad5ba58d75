#pragma once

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

}  // namespace kd::gfx
