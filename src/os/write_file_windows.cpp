#include <random>

#include "os/device_name.h"
#include "os/handle_windows.h"
#include "os/replace_calls_windows.h"
#include "os/write_file.h"

namespace kd::platform::os {

ReplaceCalls& replace_calls() {
  static ReplaceCalls calls{FlushFileBuffers, MoveFileExW};
  return calls;
}

namespace {

// A device's name is refused before anything opens it: Windows would send
// the bytes to the device (Wine to the machine's serial port for COM1) and
// report success.
void refuse_device(const std::string& path, FileError::Kind kind, const char* what) {
  const std::string device = windows_device(path);
  if (device.empty()) return;
  const std::string reason = device + " is a device on Windows, not a file";
  throw FileError(kind, what + (": " + reason), reason);
}

// 0, or the error of the write that failed.
DWORD write_all(HANDLE h, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30));
    DWORD n = 0;
    if (!WriteFile(h, data, want, &n, nullptr)) return GetLastError();
    if (n == 0) return ERROR_WRITE_FAULT;
    data += n;
    size -= n;
  }
  return 0;
}

// Writes and closes the file; 0 or the reason.
DWORD write_and_close(Handle& file, std::span<const unsigned char> bytes, bool sync) {
  DWORD err = write_all(file.h, bytes.data(), bytes.size());
  if (err == 0 && sync && !replace_calls().flush(file.h)) err = GetLastError();
  const HANDLE h = file.h;
  file.h = INVALID_HANDLE_VALUE;
  if (!CloseHandle(h) && err == 0) err = GetLastError();
  return err;
}

HANDLE create(const std::wstring& path, DWORD disposition,
              DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, attributes,
                     nullptr);
}

// Writes into what is there: a device or a pipe is never removed or cut.
void write_into(const std::wstring& path, std::span<const unsigned char> bytes) {
  Handle file{create(path, OPEN_EXISTING)};
  if (file.h == INVALID_HANDLE_VALUE)
    fail(FileError::Kind::kCannotWrite, "cannot write", GetLastError());
  const DWORD err = write_and_close(file, bytes, false);
  if (err != 0) fail(FileError::Kind::kCannotWrite, "cannot write", err);
}

// A new file beside target, made with the given attributes, moved over it
// once complete and on disk.
void write_beside(const std::wstring& target, std::span<const unsigned char> bytes,
                  DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  const std::size_t slash = target.find_last_of(L"\\/");
  const std::wstring dir = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
  const std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
  std::random_device random;
  std::wstring temp;
  Handle file{INVALID_HANDLE_VALUE};
  DWORD err = 0;
  for (int attempt = 0; attempt < 100 && file.h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = dir + L"." + name + L".new-" + std::to_wstring(random());
    file.h = create(temp, CREATE_NEW, attributes);
    err = GetLastError();
    if (file.h == INVALID_HANDLE_VALUE && err != ERROR_FILE_EXISTS) break;
  }
  if (file.h == INVALID_HANDLE_VALUE) fail(FileError::Kind::kCannotWrite, "cannot write", err);
  err = write_and_close(file, bytes, true);
  if (err == 0 && !replace_calls().move(temp.c_str(), target.c_str(),
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    err = GetLastError();
  }
  if (err != 0) {
    DeleteFileW(temp.c_str());
    fail(FileError::Kind::kCannotWrite, "cannot write", err);
  }
}

// The file a name leads to through its links, as the system names it, or ""
// when it cannot say.
std::wstring final_name(HANDLE file) {
  std::wstring out(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD n = GetFinalPathNameByHandleW(file, out.data(), static_cast<DWORD>(out.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return L"";
    if (n < out.size()) {
      out.resize(n);
      return out;
    }
    out.assign(n, L'\0');  // n counts the final NUL when the room was short
  }
  return L"";
}

}  // namespace

bool write_new_file(const std::string& path, std::span<const unsigned char> bytes) {
  refuse_device(path, FileError::Kind::kCannotCreate, "cannot create");
  // CREATE_NEW: the check and the creation are one step of the system's.
  const std::wstring name = wide(path);
  Handle file{create(name, CREATE_NEW)};
  if (file.h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return false;
    fail(FileError::Kind::kCannotCreate, "cannot create", err);
  }
  const DWORD err = write_and_close(file, bytes, false);
  if (err != 0) {
    DeleteFileW(name.c_str());  // ours: it was made just now
    fail(FileError::Kind::kCannotWrite, "cannot write", err);
  }
  return true;
}

void replace_file(const std::string& path, std::span<const unsigned char> bytes) {
  refuse_device(path, FileError::Kind::kCannotWrite, "cannot write");
  const std::wstring name = wide(path);
  // Opened without access, only to ask what it is.
  Handle existing{CreateFileW(name.c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (existing.h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND) fail(FileError::Kind::kCannotWrite, "cannot write", err);
    write_beside(name, bytes);
    return;
  }
  const DWORD type = GetFileType(existing.h);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = type == FILE_TYPE_DISK && GetFileInformationByHandle(existing.h, &info);
  if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    const std::string reason = std::strerror(EISDIR);
    throw FileError(FileError::Kind::kCannotWrite, "cannot write: " + reason, reason);
  }
  if (type != FILE_TYPE_DISK) {
    CloseHandle(existing.h);
    existing.h = INVALID_HANDLE_VALUE;
    write_into(name, bytes);
    return;
  }
  // A file the user may not write (read-only, or denied by its rights) is
  // not theirs to replace, though the folder would take a move over it.
  // (Wine lets root open a read-only file for writing: the attribute is
  // asked for itself.)
  if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    fail(FileError::Kind::kCannotWrite, "cannot write", ERROR_ACCESS_DENIED);
  }
  {
    Handle writable{CreateFileW(name.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (writable.h == INVALID_HANDLE_VALUE) {
      fail(FileError::Kind::kCannotWrite, "cannot write", GetLastError());
    }
  }
  // Through links: the file they name is replaced, the links stay; the new
  // file keeps the old one's attributes, and is to be archived.
  std::wstring target = final_name(existing.h);
  if (target.empty()) target = name;
  constexpr DWORD kKept =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes =
      known ? (info.dwFileAttributes & kKept) | FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_NORMAL;
  // Closed first: a file still open here could not be moved over.
  CloseHandle(existing.h);
  existing.h = INVALID_HANDLE_VALUE;
  write_beside(target, bytes, attributes);
}

OutputStream::OutputStream(const std::string& path) {
  refuse_device(path, FileError::Kind::kCannotCreate, "cannot create");
  // Read-only is refused as Windows refuses it (Wine lets root write it).
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    fail(FileError::Kind::kCannotCreate, "cannot create", ERROR_ACCESS_DENIED);
  }
  const HANDLE h = create(wide(path), OPEN_ALWAYS);
  if (h == INVALID_HANDLE_VALUE)
    fail(FileError::Kind::kCannotCreate, "cannot create", GetLastError());
  handle_ = reinterpret_cast<std::intptr_t>(h);
  regular_ = GetFileType(h) == FILE_TYPE_DISK;
  // A file that was there is emptied; a device or a pipe is written as it is.
  if (regular_ && !SetEndOfFile(h)) {
    const DWORD err = GetLastError();
    CloseHandle(h);
    handle_ = -1;
    fail(FileError::Kind::kCannotCreate, "cannot create", err);
  }
}

OutputStream::~OutputStream() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::string OutputStream::write(std::string_view bytes) {
  const HANDLE h = reinterpret_cast<HANDLE>(handle_);
  const DWORD err =
      write_all(h, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  if (err == 0) {
    size_ += bytes.size();
    return "";
  }
  if (regular_) {
    // A part of this write may have gone in (a disk that filled up): cut it off.
    LARGE_INTEGER whole{};
    whole.QuadPart = static_cast<LONGLONG>(size_);
    if (SetFilePointerEx(h, whole, nullptr, FILE_BEGIN)) SetEndOfFile(h);
  }
  return reason_for(err);
}

}  // namespace kd::platform::os
