#pragma once

namespace kd::platform::os {

// Whether the program was started from a terminal: its standard input or
// its standard error is one. From a desktop's menu neither is.
bool started_from_terminal();

}  // namespace kd::platform::os
