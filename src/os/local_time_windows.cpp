/*
 * localtime_s fills the caller's own tm, so threads share no result buffer.
 */
#include "os/local_time.h"

namespace kd::platform::os {

std::tm local_time(std::time_t t) {
  std::tm local{};
  localtime_s(&local, &t);
  return local;
}

}  // namespace kd::platform::os
