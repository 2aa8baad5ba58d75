/*
 * Reads a regular file or standard input whole into memory through Win32 handles, under a byte
 * limit. read_regular_file narrows down what it opened in steps, first the handle's type, then its
 * attributes, then its size, and reads only after all three pass. read_all turns ReadFile's
 * results into the byte counts read_to_end expects.
 */
#include <algorithm>

#include "os/handle_windows.h"
#include "os/read_file.h"
#include "os/read_to_end.h"

namespace kd::platform::os {

namespace {

// Reads h to its end; a closed pipe's writer is its end.
std::vector<unsigned char> read_all(HANDLE h, std::size_t expected, std::size_t max_bytes) {
  return read_to_end(expected, max_bytes, [h](unsigned char* data, std::size_t room) {
    DWORD n = 0;
    // ReadFile counts in a DWORD, so one call asks for at most 1 << 30 bytes; a larger room is
    // filled over several turns of read_to_end.
    if (!ReadFile(h, data, static_cast<DWORD>(std::min<std::size_t>(room, 1 << 30)), &n, nullptr)) {
      const DWORD err = GetLastError();
      if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return std::size_t{0};
      fail(FileError::Kind::kCannotRead, "cannot be read", err);
    }
    return static_cast<std::size_t>(n);
  });
}

}  // namespace

std::vector<unsigned char> read_regular_file(const std::string& path, std::size_t max_bytes) {
  // Backup semantics let a directory open, so it is refused by name. Pipes
  // and devices open without waiting and are refused before any read.
  Handle file{CreateFileW(wide(path).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (file.h == INVALID_HANDLE_VALUE)
    fail(FileError::Kind::kCannotOpen, "cannot be opened", GetLastError());
  switch (GetFileType(file.h)) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:
      throw FileError(FileError::Kind::kNotRegular, "not a regular file but a pipe");
    case FILE_TYPE_CHAR:
      throw FileError(FileError::Kind::kNotRegular, "not a regular file but a device");
    default:
      throw FileError(FileError::Kind::kNotRegular, "not a regular file");
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.h, &info)) {
    fail(FileError::Kind::kCannotOpen, "cannot be opened", GetLastError());
  }
  // A directory counts as FILE_TYPE_DISK too, so only its attributes tell it from a file.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw FileError(FileError::Kind::kNotRegular, "not a regular file but a directory");
  }
  // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32; high 1
  // and low 5 give 4294967301.
  const unsigned long long size =
      (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > max_bytes) too_large();
  return read_all(file.h, static_cast<std::size_t>(size), max_bytes);
}

std::vector<unsigned char> read_standard_input(std::size_t max_bytes) {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  // A process without a standard input gets null here, which counts as empty input, not as an
  // error.
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return {};
  return read_all(in, 0, max_bytes);
}

}  // namespace kd::platform::os
