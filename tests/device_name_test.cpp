// The names Windows opens as devices, whatever the folder: a pure check, so
// it runs on every system; the Windows build refuses what it finds.

#include "os/device_name.h"

#include <gtest/gtest.h>

namespace kd::platform::os {
namespace {

TEST(WindowsDevice, IsFoundInAnyCaseFolderAndExtension) {
  const struct {
    const char* path;
    const char* device;
  } cases[] = {
      {"nul", "NUL"},
      {"nul.png", "NUL"},
      {"Nul.tar.gz", "NUL"},
      {"out/NUL.png", "NUL"},
      {"C:\\Users\\me\\Pictures\\con.txt", "CON"},
      {"C:nul", "NUL"},
      {"prn.script", "PRN"},
      {"aux", "AUX"},
      {"com0.png", "COM0"},
      {"COM1.txt", "COM1"},
      {"com9", "COM9"},
      {"lpt1.png", "LPT1"},
      {"LPT0", "LPT0"},
      {"com\xC2\xB9.png", "COM\xC2\xB9"},  // COM¹, COM², LPT³: digits to Windows
      {"COM\xC2\xB2", "COM\xC2\xB2"},
      {"lpt\xC2\xB3.txt", "LPT\xC2\xB3"},
      {"conin$", "CONIN$"},
      {"CONOUT$.log", "CONOUT$"},
      // Windows drops dots and spaces at a name's end, and spaces before
      // the extension; a ":" begins a stream.
      {"nul.", "NUL"},
      {"nul  ", "NUL"},
      {"nul .png", "NUL"},
      {"nul.png. .", "NUL"},
      {"com1:", "COM1"},
      {"aux:stream", "AUX"},
      // Files' names.
      {"null.png", ""},
      {"nul_.png", ""},
      {"anul.png", ""},
      {" nul.png", ""},
      {"con-1.png", ""},
      {"com10.png", ""},
      {"com.png", ""},
      {"lpt\xC2\xB4.png", ""},  // an acute accent, not a digit
      {"com\xC2\xB9\xC2\xB9", ""},
      {"nul/picture.png", ""},  // a folder of that name is no device
      {"kolvaro-1.png", ""},
      {"", ""},
      {"folder/", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windows_device(c.path), c.device) << '"' << c.path << '"';
  }
}

}  // namespace
}  // namespace kd::platform::os
