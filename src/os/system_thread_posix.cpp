/*
 * Runs a callback on a pthread and joins it before returning.
 */
#include <pthread.h>

#include "os/system_thread.h"

namespace kd::platform::os {

namespace {

struct Call {
  void (*body)(void*);
  void* arg;
};

void* run(void* p) {
  const Call* call = static_cast<const Call*>(p);
  call->body(call->arg);
  return nullptr;
}

}  // namespace

bool run_on_system_thread(void (*body)(void*), void* arg) {
  // Can live on this stack, because the join keeps it alive until the thread has ended.
  Call call{body, arg};
  pthread_t thread;
  if (pthread_create(&thread, nullptr, run, &call) != 0) return false;
  return pthread_join(thread, nullptr) == 0;
}

}  // namespace kd::platform::os
