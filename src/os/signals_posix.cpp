/*
 * Sets how the process takes SIGPIPE and SIGHUP; the hang-up handler only sets a flag, which
 * hung_up polls.
 */
#include <signal.h>

#include <csignal>

#include "os/signals.h"

namespace kd::platform::os {

namespace {

// Of a type a signal handler may write; never cleared again.
volatile std::sig_atomic_t g_hung_up = 0;

void on_hang_up(int) {
  g_hung_up = 1;
}

}  // namespace

void ignore_broken_pipes() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGPIPE, &sa, nullptr);
}

void catch_hang_up() {
  struct sigaction sa {};
  sa.sa_handler = on_hang_up;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGHUP, &sa, nullptr);
}

bool hung_up() {
  return g_hung_up != 0;
}

}  // namespace kd::platform::os
