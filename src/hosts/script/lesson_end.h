#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "hosts/script/script_host.h"
#include "machine/host.h"

namespace kd::platform {

// Where a lesson hands over: a script played to the user (kolvaro-draw
// --play, the page's links) stops before the action that ends the program
// at its end, recorded or written by hand (the press or Return on "Ende:",
// a last "close"), so the user goes on from its last screen. Found by
// playing the script headless once: run plays the program on the host it
// is given and says whether the program ended by itself (not by running
// out of input). nullopt when the script does not end the program: it is
// then played whole. Throws std::runtime_error for a malformed script.
std::optional<ScriptPosition> lesson_end(std::string_view script,
                                         const std::function<bool(Host&)>& run);

}  // namespace kd::platform
