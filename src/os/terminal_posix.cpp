/*
 * Asks isatty about two descriptors; one terminal among them is enough.
 */
#include <unistd.h>

#include "os/terminal.h"

namespace kd::platform::os {

bool started_from_terminal() {
  return isatty(STDIN_FILENO) == 1 || isatty(STDERR_FILENO) == 1;
}

}  // namespace kd::platform::os
