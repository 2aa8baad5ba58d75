/*
 * Reads a regular file or standard input whole into memory, under a byte limit. A path is opened
 * first and then judged through its descriptor, so the type and size checked belong to the very
 * file that is read. Both entry points end in read_all, which gives read_to_end a callback around
 * ::read.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "os/fd_posix.h"
#include "os/read_file.h"
#include "os/read_to_end.h"

namespace kd::platform::os {

namespace {

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "not a regular file but a directory";
  if (S_ISFIFO(mode)) return "not a regular file but a FIFO";
  if (S_ISSOCK(mode)) return "not a regular file but a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file but a device";
  return "not a regular file";
}

// Reads fd to its end; a signal's interruption is read again.
std::vector<unsigned char> read_all(int fd, std::size_t expected, std::size_t max_bytes) {
  return read_to_end(expected, max_bytes, [fd](unsigned char* data, std::size_t room) {
    while (true) {
      const ssize_t n = ::read(fd, data, room);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(FileError::Kind::kCannotRead, "cannot be read", errno);
      return static_cast<std::size_t>(n);
    }
  });
}

}  // namespace

std::vector<unsigned char> read_regular_file(const std::string& path, std::size_t max_bytes) {
  // Non-blocking, so that a FIFO without a writer cannot hold anything up.
  Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) fail(FileError::Kind::kCannotOpen, "cannot be opened", errno);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) fail(FileError::Kind::kCannotOpen, "cannot be opened", errno);
  if (!S_ISREG(st.st_mode)) throw FileError(FileError::Kind::kNotRegular, kind_of(st.st_mode));
  // The sign is tested first, as a negative size would turn huge in the cast.
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > max_bytes) too_large();
  return read_all(file.fd, static_cast<std::size_t>(st.st_size), max_bytes);
}

std::vector<unsigned char> read_standard_input(std::size_t max_bytes) {
  // The length is unknown, so 0 is expected: the buffer starts at one byte, then grows to 4096, or
  // to max_bytes + 1 if that is less.
  return read_all(STDIN_FILENO, 0, max_bytes);
}

}  // namespace kd::platform::os
