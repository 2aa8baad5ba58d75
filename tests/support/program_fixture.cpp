#include "support/program_fixture.h"

#include "app/menue.h"
#include "gfx/fonts.h"
#include "input/mouse.h"
#include "platform/host.h"
#include "screen/fonts.h"

namespace kd::test {

ProgramTest::ProgramTest() {
  gfx::register_font_file(std::string(KD_FONT_DIR) + "/HELV.FON");
  gfx::setfont(kFontStandard.c_str());
}

ProgramTest::~ProgramTest() {
  gfx::unregisterfonts();
}

int ProgramTest::run_program(const std::string& script) {
  gfx::unregisterfonts();  // the program registers its own
  use_script(script);
  ResetMouseLayer();
  b = Beschreibung{};
  try {
    return RunProgram(b);
  } catch (const platform::ScriptExhausted&) {
    return -1;
  }
}

}  // namespace kd::test
