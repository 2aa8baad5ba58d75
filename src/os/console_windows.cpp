/*
 * Standard streams that are missing get reopened on the parent's console, while one that is
 * already there stays as it is.
 */
#include <cstdio>

#include "os/console.h"
#include "os/handle_windows.h"

namespace kd::platform::os {

namespace {

bool has(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  // Null means no handle is set, INVALID_HANDLE_VALUE that the call failed; either counts as
  // missing.
  return h != nullptr && h != INVALID_HANDLE_VALUE;
}

}  // namespace

void use_parent_console() {
  const bool out = has(STD_OUTPUT_HANDLE);
  const bool err = has(STD_ERROR_HANDLE);
  if (out && err) return;                             // a console program, or redirected
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from the desktop
  if (!out) (void)std::freopen("CONOUT$", "w", stdout);
  if (!err) (void)std::freopen("CONOUT$", "w", stderr);
}

}  // namespace kd::platform::os
