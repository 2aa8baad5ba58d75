#include <shlobj.h>

#include "os/handle_windows.h"
#include "os/state_folder.h"

namespace kd::platform::os {

// The known folder %LOCALAPPDATA% names; empty when the system does not say.
std::string user_state_folder(const std::string& /*name*/, const std::string& windows_name) {
  PWSTR path = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path))) {
    out = utf8(path) + "\\" + windows_name;
  }
  CoTaskMemFree(path);
  return out;
}

}  // namespace kd::platform::os
