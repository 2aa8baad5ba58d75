#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reading whole files that may come from anyone: a FIFO, a device, a
// directory or a symlink loop named like the file is refused with a reason,
// never waited on or read without end. Paths are UTF-8.
namespace kd::platform::os {

// The bytes of a regular file, as they are on disk (binary), at most
// max_bytes of them. Opening never blocks. Throws FileError: cannot be
// opened (the system's reason), not a regular file but a ..., too large
// (more than max_bytes, found before reading it all when the size says so),
// cannot be read.
std::vector<unsigned char> read_regular_file(const std::string& path, std::size_t max_bytes);

// All of standard input, binary, at most max_bytes: reading stops at the
// first byte beyond them (FileError too large), so an endless stream takes
// bounded memory.
std::vector<unsigned char> read_standard_input(std::size_t max_bytes);

}  // namespace kd::platform::os
