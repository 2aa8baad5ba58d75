/*
 * Reads the process's memory counters and turns the peak from bytes to KiB, or gives 0 when the
 * query fails.
 */
#include "os/handle_windows.h"
// After windows.h, which it needs.
#include <psapi.h>

#include "os/peak_memory.h"

namespace kd::platform::os {

long peak_memory_kib() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return 0;
  return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

}  // namespace kd::platform::os
