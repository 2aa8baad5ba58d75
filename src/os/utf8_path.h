#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kd::platform {

// Paths from and to the program's UTF-8 text. A std::filesystem::path made
// from a plain std::string reads it in the C library's character set, which
// on Windows is not UTF-8 (a folder named "Kolvaro Dräw" would not be
// found); UTF-8 code units are UTF-8 on every system.
inline std::filesystem::path utf8_path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8_string(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace kd::platform
