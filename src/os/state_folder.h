#pragma once

#include <string>

namespace kd::platform::os {

// Where a program keeps its state between runs (UTF-8), whether it exists
// yet or not: on POSIX systems $XDG_STATE_HOME/NAME (an absolute one), else
// ~/.local/state/NAME; on Windows %LOCALAPPDATA%\WINDOWS_NAME. Empty when
// the user has no such folder.
std::string user_state_folder(const std::string& name, const std::string& windows_name);

}  // namespace kd::platform::os
