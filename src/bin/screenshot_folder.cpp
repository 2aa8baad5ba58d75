#include "bin/screenshot_folder.h"

#include <stdexcept>
#include <system_error>

#include "os/utf8_path.h"
#include "text/printable.h"

namespace kd {

ScreenshotFolder screenshot_folder(const std::string& chosen, bool from_terminal,
                                   const std::string& pictures,
                                   const std::filesystem::path& current) {
  if (!chosen.empty()) return {current / platform::utf8_path(chosen), false};
  if (from_terminal || pictures.empty()) return {current, false};
  return {platform::utf8_path(pictures) / "Kolvaro-Draw", true};
}

void prepare_screenshot_folder(const ScreenshotFolder& folder) {
  if (!folder.make) return;
  std::error_code error;
  std::filesystem::create_directories(folder.dir, error);
  if (error) {
    throw std::runtime_error("cannot make the folder " +
                             platform::printable(platform::utf8_string(folder.dir)) + ": " +
                             error.message());
  }
}

}  // namespace kd
