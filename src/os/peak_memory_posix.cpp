/*
 * Asks for the process's own usage; Linux counts ru_maxrss in KiB already.
 */
#include <sys/resource.h>

#include "os/peak_memory.h"

namespace kd::platform::os {

long peak_memory_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace kd::platform::os
