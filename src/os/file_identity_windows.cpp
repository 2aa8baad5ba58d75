/*
 * A path is opened just long enough to ask about it, while standard input's handle is used as it
 * stands. Both go through identity(), which accepts only disk files that are not folders.
 */
#include "os/file_identity.h"
#include "os/handle_windows.h"

namespace kd::platform::os {

namespace {

std::optional<FileIdentity> identity(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  // The 64-bit index comes in two halves: high 1 and low 2 give 0x100000002.
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

std::optional<FileIdentity> file_identity(const std::string& path) {
  // No access asked: only the file's information is read. Backup semantics
  // let a folder open too.
  Handle file{CreateFileW(wide(path).c_str(), 0,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (file.h == INVALID_HANDLE_VALUE) return std::nullopt;
  return identity(file.h);
}

std::optional<FileIdentity> standard_input_identity() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return std::nullopt;
  // Not wrapped in Handle, whose destructor would close the process's standard input.
  return identity(in);
}

}  // namespace kd::platform::os
