#pragma once

#include <cstddef>

namespace kd::platform {

// The most bytes of a script anything reads: a recorded hour of busy input
// is a few MiB, so a larger file is not a session but a mistake (a device,
// a stream without end), refused before it is read.
inline constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20;

}  // namespace kd::platform
