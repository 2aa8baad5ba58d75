#pragma once

#include "record/beschreibung.h"

namespace kd {

// The steps of the menu that can change the record: the start-up query,
// each button's action (kStartEnd to kEnde, in the buttons' order) and each
// zoom.
enum class MenuStep {
  kQuery = -1,
  kStartEnd = 0,
  kResolution,
  kRange,
  kCompute,
  kHelp,
  kEnde,
  kZoom,
};

// The step of button k (0 to 5).
constexpr MenuStep button_step(int k) {
  return static_cast<MenuStep>(k);
}

// Told after each such step. Nobody listens in the program; tests and the
// fuzzer check the record here.
using MenuObserver = void (*)(MenuStep step, const Beschreibung& b);

void set_menu_observer(MenuObserver observer);
void notify_menu_observer(MenuStep step, const Beschreibung& b);

}  // namespace kd
