#include <string>

#include "os/handle_windows.h"
#include "os/program_folder.h"

namespace kd::platform::os {

std::string program_folder() {
  // The module's own file name, in a buffer grown until it fits.
  std::wstring name(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return "";
    if (n < name.size()) {
      name.resize(n);
      break;
    }
    if (name.size() >= 32768) return "";
    name.resize(name.size() * 2);
  }
  const std::size_t slash = name.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return "";
  return utf8(name.substr(0, slash));
}

}  // namespace kd::platform::os
