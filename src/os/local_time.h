#pragma once

#include <ctime>

namespace kd::platform::os {

// t broken down in the user's time zone (thread-safe).
std::tm local_time(std::time_t t);

}  // namespace kd::platform::os
