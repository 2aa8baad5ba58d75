#include "font_harness.h"

#include <vector>

#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "platform/machine.h"
#include "screen/font_options.h"

namespace kd::test {

int load_and_draw_font(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  platform::Machine machine;
  platform::MachineScope scope(machine);
  gfx::setvideomode(gfx::kVres16Color);
  const int faces = gfx::register_font_bytes(bytes, "FUZZ.FON");
  if (faces > 0) {
    gfx::setfont(kFontStandard.c_str());
    gfx::moveto(600, 470);
    gfx::outgtext("Aufl\x94sung \x84\x81\xe1 0123456789");
    gfx::getgtextextent("Hilfe:");
  }
  gfx::unregisterfonts();
  return faces;
}

}  // namespace kd::test
