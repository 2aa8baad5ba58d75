/*
 * Registers and selects the standard font for dialog tests, and replays a script through the whole
 * program on the fixture's machine.
 */
#include "support/program_fixture.h"

#include "app/program.h"
#include "gfx/fonts.h"
#include "screen/font_options.h"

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
  // A zeroed record keeps earlier runs out.
  b = Beschreibung{};
  const RunOutcome outcome = RunProgramOn(m(), *m().host, b);
  return outcome.input_ran_out ? -1 : outcome.status;
}

}  // namespace kd::test
