#pragma once

// Shared by the POSIX sides of the OS functions only.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "os/file_error.h"

namespace kd::platform::os {

// Closes the descriptor it holds.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// "WHAT: the system's reason for err".
[[noreturn]] inline void fail(FileError::Kind kind, const char* what, int err) {
  const std::string reason = std::strerror(err);
  throw FileError(kind, what + (": " + reason), reason);
}

}  // namespace kd::platform::os
