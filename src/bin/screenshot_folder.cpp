/*
 * Picks a folder from plain values without looking at the disk, while two separate functions do
 * the disk work. The choice carries a flag that only the pictures-folder branch sets, and the
 * making step returns at once without it, so a chosen or current directory is not created here.
 */
#include "bin/screenshot_folder.h"

#include <stdexcept>
#include <system_error>

#include "os/utf8_path.h"
#include "text/printable.h"

namespace kd {

namespace {

// The path without its "." parts and empty ones ("a/./b/" is "a/b"); ".."
// stays, as it may climb out of a link.
std::filesystem::path without_dots(const std::filesystem::path& p) {
  std::filesystem::path out;
  for (const std::filesystem::path& part : p) {
    if (part != "." && !part.empty()) out /= part;
  }
  return out;
}

}  // namespace

std::string folder_problem(const std::string& dir) {
  std::error_code error;
  // The error_code form reports a failure instead of throwing. A path that exists but is no folder
  // leaves error clear, hence the fixed text below.
  const std::filesystem::file_status st = std::filesystem::status(platform::utf8_path(dir), error);
  if (st.type() == std::filesystem::file_type::directory) return "";
  return error ? error.message() : "not a folder";
}

ScreenshotFolder screenshot_folder(const std::string& chosen, bool from_terminal,
                                   const std::string& pictures,
                                   const std::filesystem::path& current) {
  // An absolute chosen replaces current in the join: /a with /b gives /b, while /a with b/. gives
  // /a/b.
  if (!chosen.empty()) return {without_dots(current / platform::utf8_path(chosen)), false};
  if (from_terminal || pictures.empty()) return {without_dots(current), false};
  return {without_dots(platform::utf8_path(pictures) / "Kolvaro-Draw"), true};
}

void prepare_screenshot_folder(const ScreenshotFolder& folder) {
  if (!folder.make) return;
  std::error_code error;
  // A folder that already exists is no error, so calling this again does no harm.
  std::filesystem::create_directories(folder.dir, error);
  if (error) {
    throw std::runtime_error("cannot make the folder " +
                             platform::printable(platform::utf8_string(folder.dir)) + ": " +
                             error.message());
  }
}

}  // namespace kd
