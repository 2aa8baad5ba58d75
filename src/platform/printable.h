#pragma once

#include <string>
#include <string_view>

namespace kd::platform {

// Text from outside (file names, script lines) made safe to print on a
// terminal: printable UTF-8 passes, a backslash becomes "\\", and every other
// byte (controls, escape sequences, stray or C1 bytes) becomes "\xHH".
std::string printable(std::string_view text);

}  // namespace kd::platform
