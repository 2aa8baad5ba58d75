#include "input/mouse.h"

#include "gfx/graphics.h"
#include "machine/machine.h"

namespace kd {

namespace {

MOUINFO mi = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

platform::MouseRegs int33(std::uint16_t function, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  platform::MouseRegs regs;
  regs.ax = function;
  regs.cx = cx;
  regs.dx = dx;
  platform::machine().mouse.call(regs);
  return regs;
}

}  // namespace

EVENT ev = {0, 0, 0};

const MOUINFO& mi_state() {
  return mi;
}

void ResetMouseLayer() {
  mi = MOUINFO{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ev = EVENT{0, 0, 0};
}

std::int16_t MouseInit() {
  gfx::videoconfig vc;
  gfx::getvideoconfig(&vc);
  // The old layer also handled the 720 x 348 monochrome graphics mode (8) by
  // switching to text mode 7 around the reset and patching the BIOS mode
  // byte. This machine has no such adapter, so mode 8 is never in force and
  // that branch is left out.
  mi.fInit = 1;
  platform::MouseRegs r = int33(0);
  mi.fExist = static_cast<std::int16_t>(r.ax);
  if (mi.fExist == 0) return 0;
  mi.cBtn = r.bx;
  if (vc.numxpixels != 0) {
    mi.fGraph = 1;
    mi.yActual = static_cast<std::int16_t>(vc.numypixels - 1);
    mi.xActual = static_cast<std::int16_t>(vc.numxpixels - 1);
  } else {
    mi.fGraph = 0;
  }
  mi.xVirtual = 639;
  mi.yVirtual =
      static_cast<std::int16_t>(mi.fGraph == 1 ? vc.numypixels - 1 : vc.numtextrows * 8 - 1);
  int33(8, 0, static_cast<std::uint16_t>(mi.yVirtual));
  int33(1);
  r = int33(3);
  mi.xLast = static_cast<std::int16_t>(r.cx);
  mi.yLast = static_cast<std::int16_t>(r.dx);
  mi.fsBtnLast = r.bx;
  return static_cast<std::int16_t>(mi.cBtn);
}

std::int16_t GetMouseEvent(EVENT* pEvent) {
  if (mi.fInit == 0) MouseInit();
  if (mi.fExist == 0) return 0;
  platform::machine().pump(platform::PumpReason::kMouse);
  platform::MouseRegs r = int33(3);
  auto x = static_cast<std::int16_t>(r.cx);
  auto y = static_cast<std::int16_t>(r.dx);
  if (x == mi.xLast && y == mi.yLast && r.bx == mi.fsBtnLast) return 0;
  mi.xLast = x;
  mi.yLast = y;
  mi.fsBtnLast = r.bx;
  if (mi.fGraph == 1) {
    // Products in 32 bits: 639 * 639 does not fit in 16. A zero range
    // (never set by this program) would divide by zero, so it reads as 0.
    std::int32_t xs = mi.xVirtual != 0 ? std::int32_t{mi.xLast} * mi.xActual / mi.xVirtual : 0;
    std::int32_t ys = mi.yVirtual != 0 ? std::int32_t{mi.yLast} * mi.yActual / mi.yVirtual : 0;
    pEvent->x = static_cast<std::int16_t>(xs);
    pEvent->y = static_cast<std::int16_t>(ys);
  } else {
    pEvent->x = static_cast<std::int16_t>((mi.xLast >> 3) + 1);
    pEvent->y = static_cast<std::int16_t>((mi.yLast >> 3) + 1);
  }
  pEvent->fsBtn = mi.fsBtnLast;
  return 1;
}

std::int16_t SetZgrSicht(std::int16_t pv) {
  if (mi.fInit == 0) MouseInit();
  if (mi.fExist == 0) return 0;
  return static_cast<std::int16_t>(int33(static_cast<std::uint16_t>(pv)).ax);
}

}  // namespace kd
