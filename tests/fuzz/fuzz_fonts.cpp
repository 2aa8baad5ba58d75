// libFuzzer target: the input bytes as a .FON file's contents; they must be
// loaded or skipped, and whatever loads must draw and measure text safely.
// (Which files get read at all is tested with real files in the font tests.)

#include "font_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kd::test::load_and_draw_font(data, size);
  return 0;
}
