#pragma once

#include <string>

namespace kd::platform::os {

// The user's pictures folder (UTF-8), whether it exists yet or not: on
// POSIX systems XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (or
// ~/.config/user-dirs.dirs), else Pictures in the home folder. Empty when
// the user has no home folder.
std::string user_pictures_folder();

}  // namespace kd::platform::os
