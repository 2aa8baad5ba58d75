#include "os/console.h"

namespace kd::platform::os {

// A POSIX program has its standard streams from whoever started it.
void use_parent_console() {}

}  // namespace kd::platform::os
