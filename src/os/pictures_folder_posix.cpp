#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "os/pictures_folder.h"
#include "os/xdg_user_dirs.h"

namespace kd::platform::os {

namespace {

std::string home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  // Started without HOME (some service managers): the account's own entry.
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return "";
}

}  // namespace

std::string user_pictures_folder() {
  const std::string home = home_folder();
  if (home.empty()) return "";
  // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string config_dir =
      config != nullptr && config[0] == '/' ? std::string(config) : home + "/.config";
  std::ifstream in(config_dir + "/user-dirs.dirs");
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    if (std::optional<std::string> dir = xdg_user_dir(text.str(), "PICTURES", home)) return *dir;
  }
  return home + "/Pictures";
}

}  // namespace kd::platform::os
