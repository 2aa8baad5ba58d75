#pragma once

#include <filesystem>
#include <string>

namespace kd {

// Where the screenshot key's pictures go, chosen once at start.
struct ScreenshotFolder {
  std::filesystem::path dir;  // absolute
  bool make = false;          // made, with its parents, when missing
};

// --screenshot-dir when given (chosen, taken from current when relative);
// else, started from a terminal, the current directory, where the user
// stands; else (from a desktop's menu) a Kolvaro-Draw folder in the user's
// pictures folder, or the current directory when there is none.
ScreenshotFolder screenshot_folder(const std::string& chosen, bool from_terminal,
                                   const std::string& pictures,
                                   const std::filesystem::path& current);

// Why dir (UTF-8, as given) cannot take screenshots: "" when it is a
// folder, else "not a folder" or the system's reason (no such file, a name
// too long, no permission).
std::string folder_problem(const std::string& dir);

// Makes the folder when it is to be made. Throws std::runtime_error naming
// the folder and the reason when it cannot be.
void prepare_screenshot_folder(const ScreenshotFolder& folder);

}  // namespace kd
