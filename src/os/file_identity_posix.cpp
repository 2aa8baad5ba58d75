/*
 * Both lookups fill a stat record and share one test, so a path and standard input that lead to
 * the same regular file compare equal.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "os/file_identity.h"

namespace kd::platform::os {

namespace {

std::optional<FileIdentity> identity(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

std::optional<FileIdentity> file_identity(const std::string& path) {
  struct stat st {};
  // stat, unlike lstat, follows links, so a link gives its target's identity.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return identity(st);
}

std::optional<FileIdentity> standard_input_identity() {
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) != 0) return std::nullopt;
  return identity(st);
}

}  // namespace kd::platform::os
