#pragma once

#include <optional>
#include <string_view>

namespace kd::platform {

// The one rule for a number given as an option's value (a scale, a
// poster's width, a lesson's speed): decimal digits, then optionally "."
// and more digits, and nothing else: no sign, space, hex or exponent, as a
// person writes them; at most 15 digits on either side. Here beside the
// hosts because a lesson's speed, read by its host, is one.
inline std::optional<double> option_number(std::string_view text) {
  constexpr std::size_t kMostDigits = 15;  // exact in a double
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  auto digits = [](std::string_view d, double* value) {
    if (d.empty() || d.size() > kMostDigits) return false;
    *value = 0;
    for (char c : d) {
      if (c < '0' || c > '9') return false;
      *value = *value * 10 + (c - '0');
    }
    return true;
  };
  double w = 0, f = 0;
  if (!digits(whole, &w)) return std::nullopt;
  if (point == std::string_view::npos) return w;
  if (!digits(fraction, &f)) return std::nullopt;
  double scale = 1;
  for (std::size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  // Both parts are exact, so the sum is rounded once.
  return w + f / scale;
}

}  // namespace kd::platform
