#pragma once

namespace kd::platform::os {

// The most memory this process has held at once so far, in KiB (its peak
// resident set; on Windows the peak working set).
long peak_memory_kib();

}  // namespace kd::platform::os
