#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "os/state_folder.h"

namespace kd::platform::os {

std::string user_state_folder(const std::string& name, const std::string& /*windows_name*/) {
  // A relative XDG_STATE_HOME is to be ignored, as the base directory rules say.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    return std::string(state) + "/" + name;
  }
  std::string home;
  if (const char* h = std::getenv("HOME"); h != nullptr && h[0] == '/') {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  }
  if (home.empty()) return "";
  return home + "/.local/state/" + name;
}

}  // namespace kd::platform::os
