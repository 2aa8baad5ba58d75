#pragma once

#include <gtest/gtest.h>

#include <string>

#include "record/beschreibung.h"
#include "screen/panel.h"
#include "support/screen_fixture.h"

namespace kd::test {

// A fresh machine with the program's fonts registered and the standard font
// selected, for running dialogs or the whole program from a script.
class ProgramTest : public ScreenTest {
 protected:
  ProgramTest();
  ~ProgramTest() override;

  // Runs f until it returns (true) or the script runs out (false).
  template <typename F>
  bool until_input_ends(F&& f) {
    try {
      f();
      return true;
    } catch (const platform::ScriptExhausted&) {
      return false;
    }
  }

  // Runs the whole program on a script: its exit status, or -1 when the
  // script ran out first. The screen and the record stay for inspection.
  int run_program(const std::string& script);

  // Is button k of the menu raised (white top-left corner)?
  bool highlighted(int k) const { return px(panel::button(k).x1, panel::button(k).y1) == 15; }

  Beschreibung b{};
};

}  // namespace kd::test
