#pragma once

namespace kd::platform::os {

// Runs body(arg) on a thread made by the system's own call (pthread_create,
// _beginthreadex), as a library would make one, not by std::thread; returns
// once it has ended. False when no thread could be made.
bool run_on_system_thread(void (*body)(void*), void* arg);

}  // namespace kd::platform::os
