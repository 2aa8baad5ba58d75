// libFuzzer target: the input bytes as a .FON file; it must be loaded or
// skipped, and whatever loads must draw and measure text safely.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "platform/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/kd-fuzz-font-" + std::to_string(::getpid()) + ".FON";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  kd::platform::Machine machine;
  kd::platform::MachineScope scope(machine);
  kd::gfx::setvideomode(kd::gfx::kVres16Color);
  if (kd::gfx::register_font_file(path) > 0) {
    kd::gfx::setfont(" t'Helv' h14w10b ");
    kd::gfx::moveto(600, 470);
    kd::gfx::outgtext("Aufl\x94sung \x84\x81\xe1 0123456789");
    kd::gfx::getgtextextent("Hilfe:");
  }
  kd::gfx::unregisterfonts();
  return 0;
}
