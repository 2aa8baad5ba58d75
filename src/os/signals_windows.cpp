#include <atomic>

#include "os/handle_windows.h"
#include "os/signals.h"

namespace kd::platform::os {

namespace {

std::atomic<bool> g_hung_up{false};

// Runs on a thread of its own. Ctrl+C and Ctrl+Break end the program as a
// closed window does; for a closed console, a logoff or a shutdown the
// system ends the process once this returns, so it does not: the program
// ends by itself meanwhile (the system allows a few seconds).
BOOL WINAPI on_console_event(DWORD event) {
  g_hung_up = true;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

// Windows has no SIGPIPE: a write to a pipe nobody reads already fails with
// a reason.
void ignore_broken_pipes() {}

void catch_hang_up() {
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool hung_up() {
  return g_hung_up;
}

}  // namespace kd::platform::os
