#pragma once

#include <string>
#include <string_view>

namespace kd::platform::os {

// The Windows device a path's last name stands for ("NUL" for "out\nul.png"),
// or "" for a file's name. Windows opens CON, PRN, AUX, NUL, COM0 to COM9,
// LPT0 to LPT9 (and COM or LPT with a superscript 1, 2 or 3) as devices in
// every folder, whatever the case, with any extension, and with the dots
// and spaces it strips from a name's end; CONIN$ and CONOUT$ are the
// console. Pure, so every system can test it; only the Windows side refuses
// what it finds.
std::string windows_device(std::string_view utf8_path);

}  // namespace kd::platform::os
