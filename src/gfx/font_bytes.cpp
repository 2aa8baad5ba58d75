#include "gfx/font_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kd::gfx {

namespace {

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

[[noreturn]] void system_error(const char* what, int err) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(err));
}

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "not a regular file but a directory";
  if (S_ISFIFO(mode)) return "not a regular file but a FIFO";
  if (S_ISSOCK(mode)) return "not a regular file but a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file but a device";
  return "not a regular file";
}

[[noreturn]] void too_large() {
  throw std::runtime_error("too large: font files are read up to " +
                           std::to_string(kMaxFontFileBytes >> 20) + " MiB");
}

}  // namespace

std::vector<unsigned char> read_font_file_bytes(const std::string& path) {
  // Non-blocking, so that a FIFO without a writer cannot hold up the start.
  Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) system_error("cannot be opened", errno);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) system_error("cannot be opened", errno);
  if (!S_ISREG(st.st_mode)) throw std::runtime_error(kind_of(st.st_mode));
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > kMaxFontFileBytes) {
    too_large();
  }
  // Read to the end, not to the size seen: the file may change meanwhile.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t have = 0;
  while (true) {
    if (have == bytes.size()) {
      if (bytes.size() > kMaxFontFileBytes) too_large();
      bytes.resize(std::min(bytes.size() * 2, kMaxFontFileBytes + 1));
    }
    const ssize_t n = ::read(file.fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) system_error("cannot be read", errno);
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  bytes.resize(have);
  return bytes;
}

}  // namespace kd::gfx
