/*
 * Walks the text line by line, looking for a key built once from name, and hands what follows the
 * key to quoted, which strips quotes and escapes. A usable line overwrites the result, while a
 * malformed or relative one leaves an earlier answer standing.
 */
#include "os/xdg_user_dirs.h"

namespace kd::platform {

namespace {

// The value of one line's double-quoted string; nullopt when it is not one.
std::optional<std::string> quoted(std::string_view v) {
  if (v.size() < 2 || v.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i] == '"') {
      // Only blanks or a comment may follow the closing quote.
      const std::size_t rest = v.find_first_not_of(" \t", i + 1);
      if (rest != std::string_view::npos && v[rest] != '#') return std::nullopt;
      return out;
    }
    // Steps over the backslash so the next character is copied as it is, even a quote that would
    // otherwise end the string.
    if (v[i] == '\\' && i + 1 < v.size()) ++i;
    out += v[i];
  }
  return std::nullopt;  // no closing quote
}

}  // namespace

std::optional<std::string> xdg_user_dir(std::string_view text, std::string_view name,
                                        std::string_view home) {
  const std::string key = "XDG_" + std::string(name) + "_DIR=";
  std::optional<std::string> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) continue;
    line.remove_prefix(start);
    if (!line.starts_with(key)) continue;
    std::optional<std::string> value = quoted(line.substr(key.size()));
    if (!value) continue;
    constexpr std::string_view kHome = "$HOME";
    // The name must end there: with home /home/u, $HOME/Pictures gives /home/u/Pictures, while
    // $HOMER/x matches neither branch and is passed over.
    if (value->starts_with(kHome) &&
        (value->size() == kHome.size() || (*value)[kHome.size()] == '/')) {
      found = std::string(home) + value->substr(kHome.size());
    } else if (value->starts_with('/')) {
      found = *value;
    }
  }
  return found;
}

}  // namespace kd::platform
