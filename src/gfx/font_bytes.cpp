/*
 * Loads a font file through the regular-file reader with a fixed size limit, rewording only the
 * too-large failure; any other FileError passes on unchanged.
 */
#include "gfx/font_bytes.h"

#include <string>

#include "os/file_error.h"
#include "os/read_file.h"

namespace kd::gfx {

std::vector<unsigned char> read_font_file_bytes(const std::string& path) {
  try {
    return platform::os::read_regular_file(path, kMaxFontFileBytes);
  } catch (const platform::os::FileError& e) {
    if (e.kind() != platform::os::FileError::Kind::kTooLarge) throw;
    throw std::runtime_error("too large: font files are read up to " +
                             std::to_string(kMaxFontFileBytes >> 20) + " MiB");
  }
}

}  // namespace kd::gfx
