#pragma once

#include <string>
#include <vector>

#include "gfx/bitmap_face.h"

namespace kd::gfx {

// Reads every font resource of a Windows .FON (or .FNT) file through
// FreeType. Throws std::runtime_error with the reason when the file cannot be
// read or holds no Windows bitmap font.
std::vector<BitmapFace> read_fon_file(const std::string& path);

}  // namespace kd::gfx
