#include <cstdio>

#include "app/menue.h"
#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "platform/host.h"
#include "screen/fonts.h"

namespace kd {

namespace {

// Shutdown runs however the menu ends: by "Ende:", a closed window, or a
// script that ran out (which the caller then reports).
struct Shutdown {
  ~Shutdown() {
    gfx::unregisterfonts();
    gfx::setvideomode(gfx::kDefaultMode);
  }
};

}  // namespace

int RunProgram(Beschreibung& b) {
  gfx::setvideomode(gfx::kVres16Color);
  gfx::registerfonts("*.FON");
  if (gfx::registered_face_count() == 0) {
    // Without a face every text would be missing: say so rather than run blind.
    std::fprintf(stderr,
                 "kolvaro-draw: no font found; put HELV.FON in the current directory or in "
                 "the fonts folder beside the program\n");
    gfx::setvideomode(gfx::kDefaultMode);
    return 1;
  }
  Shutdown shutdown;
  gfx::setfont(kFontStandard.c_str());
  Nullstellen(b);
  try {
    Menue(b);
  } catch (const platform::ProgramExit&) {
    // The window was closed: end at once, cleanly.
  }
  return 0;
}

}  // namespace kd
