// libFuzzer target: the input bytes as a .FON file's contents; they must be
// loaded or skipped, and whatever loads must draw and measure text safely.
// (Which files get read at all is tested with real files in the font tests.)

#include <cstdint>
#include <vector>

#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "platform/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  kd::platform::Machine machine;
  kd::platform::MachineScope scope(machine);
  kd::gfx::setvideomode(kd::gfx::kVres16Color);
  if (kd::gfx::register_font_bytes(bytes, "FUZZ.FON") > 0) {
    kd::gfx::setfont(" t'Helv' h14w10b ");
    kd::gfx::moveto(600, 470);
    kd::gfx::outgtext("Aufl\x94sung \x84\x81\xe1 0123456789");
    kd::gfx::getgtextextent("Hilfe:");
  }
  kd::gfx::unregisterfonts();
  return 0;
}
