#include "os/handle_windows.h"
#include "os/terminal.h"

namespace kd::platform::os {

namespace {

// A console, not merely a character device: NUL is one too.
bool is_console(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

// From the Start menu a windowed program has no console at all; from a
// console it has taken the one it was started from (use_parent_console).
bool started_from_terminal() {
  return is_console(STD_INPUT_HANDLE) || is_console(STD_ERROR_HANDLE);
}

}  // namespace kd::platform::os
