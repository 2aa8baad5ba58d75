#include "os/device_name.h"

#include <array>

namespace kd::platform::os {

namespace {

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string windows_device(std::string_view path) {
  // The last name; a drive's letter ("C:nul") is not part of it.
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.size() >= 2 && name[1] == ':' && ((upper(name[0]) >= 'A' && upper(name[0]) <= 'Z'))) {
    name.remove_prefix(2);
  }
  // What comes before the extension (or a stream's ":"), less the spaces
  // Windows drops before it.
  name = name.substr(0, name.find_first_of(".:"));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string base;
  for (const char c : name) base += upper(c);
  static constexpr std::array<std::string_view, 6> kWhole = {"CON", "PRN",    "AUX",
                                                             "NUL", "CONIN$", "CONOUT$"};
  for (const std::string_view d : kWhole) {
    if (base == d) return base;
  }
  if (base.size() < 4) return "";
  const std::string_view stem = std::string_view(base).substr(0, 3);
  if (stem != "COM" && stem != "LPT") return "";
  const std::string_view number = std::string_view(base).substr(3);
  // One digit, or U+00B9, U+00B2, U+00B3 in UTF-8.
  if (number.size() == 1 && is_digit(number[0])) return base;
  if (number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3") return base;
  return "";
}

}  // namespace kd::platform::os
