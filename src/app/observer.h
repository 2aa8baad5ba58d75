#pragma once

#include "record/beschreibung.h"

namespace kd {

// Told after each step of the menu that can change the record: the start-up
// query (kAfterQuery), each button's action (0 to 5) and each zoom (kAfterZoom).
// Nobody listens in the program; tests and the fuzzer check the record here.
using MenuObserver = void (*)(int event, const Beschreibung& b);
inline constexpr int kAfterQuery = -1;
inline constexpr int kAfterZoom = 6;

void set_menu_observer(MenuObserver observer);
void notify_menu_observer(int event, const Beschreibung& b);

}  // namespace kd
