#pragma once

// Shared by the systems' sides of read_file.h only.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "os/file_error.h"

namespace kd::platform::os {

[[noreturn]] inline void too_large() {
  throw FileError(FileError::Kind::kTooLarge, "too large");
}

// Reads to the end, not to a size seen before (expected): a file may change
// meanwhile. read(data, room) puts up to room bytes at data and returns how
// many, 0 at the end; it throws on an error. More than max_bytes is too
// large, found at the first byte beyond them.
template <typename Read>
std::vector<unsigned char> read_to_end(std::size_t expected, std::size_t max_bytes, Read read) {
  std::vector<unsigned char> bytes(std::min(expected, max_bytes) + 1);
  std::size_t have = 0;
  while (true) {
    if (have == bytes.size()) {
      if (bytes.size() > max_bytes) too_large();
      bytes.resize(std::min(std::max<std::size_t>(bytes.size() * 2, 4096), max_bytes + 1));
    }
    const std::size_t n = read(bytes.data() + have, bytes.size() - have);
    if (n == 0) break;
    have += n;
  }
  if (have > max_bytes) too_large();
  bytes.resize(have);
  return bytes;
}

}  // namespace kd::platform::os
