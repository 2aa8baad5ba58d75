#pragma once

// The calls that put a replacing file in place, in the order they must come:
// the new file's bytes on disk (FlushFileBuffers), then its move to the old
// name (MoveFileExW, written through: it returns once the move is on disk,
// which is what a folder's fsync does elsewhere). A crash at any moment then
// leaves either the old file or the whole new one. They are called through
// this table so that a test can watch the order; the program never changes
// it.

#include <windows.h>

namespace kd::platform::os {

struct ReplaceCalls {
  BOOL(WINAPI* flush)(HANDLE file);
  BOOL(WINAPI* move)(LPCWSTR from, LPCWSTR to, DWORD flags);
};

ReplaceCalls& replace_calls();

}  // namespace kd::platform::os
