#include "font_harness.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gfx/fon_file.h"
#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "machine/machine.h"
#include "screen/font_options.h"

namespace kd::test {

namespace {

// What registered must keep within the decoder's budget, measured by what
// the faces hold: an input that decodes to more fails here rather than
// quietly allocating.
void check_decoding_budget() {
  std::size_t total = 0;
  for (int i = 0; i < gfx::registered_face_count(); ++i) {
    const std::size_t bytes = gfx::decoded_bytes(gfx::registered_face(i));
    if (bytes > gfx::kMaxFaceBytes) {
      std::fprintf(stderr, "face %d keeps %zu bytes, over a face's budget\n", i, bytes);
      std::abort();
    }
    total += bytes;
  }
  if (total > gfx::kMaxFileBytes) {
    std::fprintf(stderr, "the file's faces keep %zu bytes, over a file's budget\n", total);
    std::abort();
  }
}

}  // namespace

int load_and_draw_font(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  platform::Machine machine;
  platform::MachineScope scope(machine);
  gfx::setvideomode(gfx::kVres16Color);
  const int faces = gfx::register_font_bytes(bytes, "FUZZ.FON");
  check_decoding_budget();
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
