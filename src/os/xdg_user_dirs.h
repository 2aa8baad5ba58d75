#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kd::platform {

// The folder that the text of an xdg-user-dirs file (user-dirs.dirs) names
// for NAME ("PICTURES"): its last line XDG_NAME_DIR="$HOME/..." (home put
// in) or XDG_NAME_DIR="/...", with backslash escapes undone. nullopt when
// no such line gives an absolute folder.
std::optional<std::string> xdg_user_dir(std::string_view text, std::string_view name,
                                        std::string_view home);

}  // namespace kd::platform
