#pragma once

#include <cstdint>

namespace kd {

// The mouse layer's private state: what the driver said at reset and last read.
struct MOUINFO {
  std::int16_t fExist;
  std::int16_t fInit;
  std::int16_t fGraph;
  std::int16_t xVirtual;
  std::int16_t yVirtual;
  std::int16_t xActual;
  std::int16_t yActual;
  std::int16_t xLast;
  std::int16_t yLast;
  std::uint16_t fsBtnLast;
  std::uint16_t cBtn;
};

// One mouse event: pointer in screen units and the button bits (bit 0 left,
// bit 1 right, bit 2 middle). The old name had a leading underscore and a
// capital, which C++ reserves, so the type drops the underscore.
struct EVENT {
  std::int16_t x;
  std::int16_t y;
  std::uint16_t fsBtn;
};

// The one event record the menu loop fills and the zoom and readout read.
extern EVENT ev;

// Starts the driver; the number of buttons, or 0 without a mouse.
std::int16_t MouseInit();
// 1 and a rewritten *pEvent when position or buttons changed, else 0 and *pEvent untouched.
std::int16_t GetMouseEvent(EVENT* pEvent);
// Calls driver function pv: 1 shows the pointer, 2 hides it.
std::int16_t SetZgrSicht(std::int16_t pv);

// Read-only view of the layer's state, for tests.
const MOUINFO& mi_state();
// Starts the layer afresh (mi and ev zero, fExist 1), as at the start of a run.
void ResetMouseLayer();

}  // namespace kd
