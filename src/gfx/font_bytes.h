#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kd::gfx {

// Real .FON files are a few hundred KiB; nothing bigger is read.
inline constexpr std::size_t kMaxFontFileBytes = std::size_t{16} << 20;

// The bytes of a font file. Only a regular file is read, and opening never
// blocks (a FIFO or device named like a font is refused, not waited on).
// Throws std::runtime_error saying why: cannot be opened (with the system's
// reason), not a regular file, too large, cannot be read.
std::vector<unsigned char> read_font_file_bytes(const std::string& path);

}  // namespace kd::gfx
