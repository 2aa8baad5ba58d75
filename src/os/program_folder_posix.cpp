/*
 * Reads the /proc/self/exe link and drops the file name, so /opt/a/prog gives /opt/a.
 */
#include <filesystem>
#include <system_error>

#include "os/program_folder.h"

namespace kd::platform::os {

std::string program_folder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return "";
  return exe.parent_path().string();
}

}  // namespace kd::platform::os
