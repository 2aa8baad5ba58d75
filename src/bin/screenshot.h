#pragma once

#include <ctime>
#include <filesystem>

#include "machine/framebuffer.h"

namespace kd {

// Writes the screen as a new PNG in dir, named by the local time t:
// kolvaro-draw-YYYYMMDD-HHMMSS.png, or with -2, -3, ... before ".png" when
// that name is taken. Never overwrites a file. Returns the path written;
// throws std::runtime_error when no file could be written.
std::filesystem::path write_screenshot(const platform::Framebuffer& fb,
                                       const std::filesystem::path& dir, std::time_t t);

}  // namespace kd
