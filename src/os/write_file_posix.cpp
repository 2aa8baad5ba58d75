#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <system_error>

#include "os/fd_posix.h"
#include "os/replace_calls_posix.h"
#include "os/write_file.h"

namespace kd::platform::os {

ReplaceCalls& replace_calls() {
  static ReplaceCalls calls{::fsync, ::rename};
  return calls;
}

namespace {

// 0, or the errno of the write that failed.
int write_all(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Writes and closes fd; 0 or the reason.
int write_and_close(Fd& file, std::span<const unsigned char> bytes, bool sync) {
  int err = write_all(file.fd, bytes.data(), bytes.size());
  if (err == 0 && sync && replace_calls().fsync(file.fd) != 0) err = errno;
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

// The system's reason, and what an unexplained one means for a FIFO.
[[noreturn]] void fail_open(FileError::Kind kind, const char* what, int err, bool fifo) {
  if (err == ENXIO && fifo) {
    const std::string reason = std::strerror(err) + std::string(" (a FIFO nobody reads)");
    throw FileError(kind, what + (": " + reason), reason);
  }
  fail(kind, what, err);
}

void make_blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// Writes into what is there: a device or a FIFO is never removed or truncated.
void write_into(const std::string& path, std::span<const unsigned char> bytes, bool fifo) {
  Fd file{::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) fail_open(FileError::Kind::kCannotWrite, "cannot write", errno, fifo);
  make_blocking(file.fd);
  const int err = write_and_close(file, bytes, false);
  if (err != 0) fail(FileError::Kind::kCannotWrite, "cannot write", err);
}

// A new file beside target, renamed over it once complete.
void write_beside(const std::filesystem::path& target, std::span<const unsigned char> bytes,
                  const struct stat* old) {
  std::random_device random;
  std::filesystem::path temp;
  Fd file{-1};
  for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
    temp = target;
    temp.replace_filename("." + target.filename().string() + ".new-" + std::to_string(random()));
    file.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (file.fd < 0 && errno != EEXIST) break;
  }
  if (file.fd < 0) fail(FileError::Kind::kCannotWrite, "cannot write", errno);
  // What replaces a file keeps its permissions.
  if (old != nullptr) (void)::fchmod(file.fd, old->st_mode & 07777);
  int err = write_and_close(file, bytes, true);
  if (err == 0 && replace_calls().rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    fail(FileError::Kind::kCannotWrite, "cannot write", err);
  }
  // The new name on disk too. Whatever happens to this, the name holds a
  // whole file, old or new: a folder that cannot be synced is no failure.
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) (void)replace_calls().fsync(dir.fd);
}

}  // namespace

bool write_new_file(const std::string& path, std::span<const unsigned char> bytes) {
  Fd file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666)};
  if (file.fd < 0) {
    if (errno == EEXIST) return false;
    fail(FileError::Kind::kCannotCreate, "cannot create", errno);
  }
  const int err = write_and_close(file, bytes, false);
  if (err != 0) {
    ::unlink(path.c_str());  // ours: it was made just now
    fail(FileError::Kind::kCannotWrite, "cannot write", err);
  }
  return true;
}

void replace_file(const std::string& path, std::span<const unsigned char> bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) fail(FileError::Kind::kCannotWrite, "cannot write", errno);
    write_beside(path, bytes, nullptr);
    return;
  }
  if (S_ISDIR(st.st_mode)) fail(FileError::Kind::kCannotWrite, "cannot write", EISDIR);
  if (!S_ISREG(st.st_mode)) {
    write_into(path, bytes, S_ISFIFO(st.st_mode));
    return;
  }
  // A file the user may not write is not theirs to replace (the folder may
  // still let a rename over it): refused as cp refuses it, with the rights
  // of the user who runs the program (it is never set-user-ID).
  if (::access(path.c_str(), W_OK) != 0) {
    fail(FileError::Kind::kCannotWrite, "cannot write", errno);
  }
  // Through symlinks: the file they name is replaced, the links stay.
  std::error_code ec;
  std::filesystem::path target = std::filesystem::canonical(path, ec);
  if (ec) target = path;
  write_beside(target, bytes, &st);
}

OutputStream::OutputStream(const std::string& path) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    const bool fifo = ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    fail_open(FileError::Kind::kCannotCreate, "cannot create", err, fifo);
  }
  handle_ = fd;
  // Opened without waiting; written as any file is, a full pipe waits for its reader.
  make_blocking(fd);
  struct stat st {};
  regular_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

OutputStream::~OutputStream() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::string OutputStream::write(std::string_view bytes) {
  const int fd = static_cast<int>(handle_);
  const int err = write_all(fd, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  if (err == 0) {
    size_ += bytes.size();
    return "";
  }
  if (regular_) {
    // A part of this write may have gone in (a disk that filled up): cut it off.
    const auto whole = static_cast<off_t>(size_);
    if (::ftruncate(fd, whole) == 0) ::lseek(fd, whole, SEEK_SET);
  }
  return std::strerror(err);
}

}  // namespace kd::platform::os
