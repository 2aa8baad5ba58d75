/*
 * Runs a callback on a thread from _beginthreadex and waits for it to end.
 */
#include <process.h>

#include "os/handle_windows.h"
#include "os/system_thread.h"

namespace kd::platform::os {

namespace {

struct Call {
  void (*body)(void*);
  void* arg;
};

unsigned __stdcall run(void* p) {
  const Call* call = static_cast<const Call*>(p);
  call->body(call->arg);
  return 0;
}

}  // namespace

bool run_on_system_thread(void (*body)(void*), void* arg) {
  // Stays valid while the thread uses it, as the wait below has no timeout.
  Call call{body, arg};
  const std::uintptr_t thread = _beginthreadex(nullptr, 0, run, &call, 0, nullptr);
  // _beginthreadex reports failure as 0, unlike _beginthread, which returns -1.
  if (thread == 0) return false;
  Handle handle{reinterpret_cast<HANDLE>(thread)};
  return WaitForSingleObject(handle.h, INFINITE) == WAIT_OBJECT_0;
}

}  // namespace kd::platform::os
