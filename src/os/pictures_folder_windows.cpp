#include <shlobj.h>

#include "os/handle_windows.h"
#include "os/pictures_folder.h"

namespace kd::platform::os {

// The known folder Windows shows as Pictures (it may have been moved, to
// another drive or to OneDrive); empty when the system does not say.
std::string user_pictures_folder() {
  PWSTR path = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &path))) {
    out = utf8(path);
  }
  CoTaskMemFree(path);
  return out;
}

}  // namespace kd::platform::os
