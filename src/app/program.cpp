#include "app/program.h"

#include <cstdio>

#include "app/menue.h"
#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "input/mouse.h"
#include "os/program_name.h"
#include "screen/font_options.h"

namespace kd {

namespace {

// Shutdown runs however the menu ends: by "Ende:", a closed window, or a
// script that ran out (which RunProgramOn then reports).
struct Shutdown {
  ~Shutdown() {
    gfx::unregisterfonts();
    gfx::setvideomode(gfx::kDefaultMode);
  }
};

// The old main: start-up, menu, shutdown. Exit status 0, or 1 when no font
// could be registered.
int RunProgram(Beschreibung& b) {
  gfx::setvideomode(gfx::kVres16Color);
  gfx::registerfonts("*.FON");
  if (gfx::registered_face_count() == 0) {
    // Without a face every text would be missing: say so rather than run blind.
    std::fprintf(stderr,
                 "%s: no font found; put HELV.FON in the current directory or in "
                 "the fonts folder beside the program\n",
                 platform::program_name());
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

}  // namespace

RunOutcome RunProgramOn(platform::Machine& machine, platform::Host& host, Beschreibung& b) {
  machine.host = &host;
  platform::MachineScope scope(machine);
  ResetMouseLayer();
  host.start(machine);
  RunOutcome outcome;
  try {
    outcome.status = RunProgram(b);
  } catch (const platform::ScriptExhausted& e) {
    outcome.input_ran_out = true;
    outcome.why = e.what();
  }
  return outcome;
}

RunOutcome RunProgramOn(platform::Host& host, Beschreibung& b) {
  platform::Machine machine;
  return RunProgramOn(machine, host, b);
}

}  // namespace kd
