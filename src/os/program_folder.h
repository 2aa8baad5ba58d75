#pragma once

#include <string>

namespace kd::platform::os {

// The folder holding the running executable (UTF-8), where its fonts may
// lie beside it; empty when the system does not say (no /proc mounted).
std::string program_folder();

}  // namespace kd::platform::os
