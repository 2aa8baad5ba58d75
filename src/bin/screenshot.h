#pragma once

#include <ctime>
#include <filesystem>
#include <string_view>

#include "machine/framebuffer.h"
#include "picture/png_session.h"

namespace kd {

// Writes the screen as a new PNG in dir, named by the local time t:
// kolvaro-draw-YYYYMMDD-HHMMSS.png, or with -2, -3, ... before ".png" when
// that name is taken. Never overwrites a file. Returns the path written;
// throws std::runtime_error when no file could be written.
std::filesystem::path write_screenshot(const platform::Framebuffer& fb,
                                       const std::filesystem::path& dir, std::time_t t);

// A screenshot written and what became of its session.
struct Screenshot {
  std::filesystem::path path;
  picture::SessionChunk session = picture::SessionChunk::kNone;
};

// The same, the PNG holding session (the script that draws the screen;
// empty: none). A session over the scripts' cap is left out (kTooLarge) and
// the screenshot written without it.
Screenshot write_screenshot(const platform::Framebuffer& fb, const std::filesystem::path& dir,
                            std::time_t t, std::string_view session);

}  // namespace kd
