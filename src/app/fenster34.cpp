#include "app/menue.h"
#include "gfx/graphics.h"
#include "input/mouse.h"
#include "screen/fenster.h"

namespace kd {

namespace {

short button_top(short k) {
  return static_cast<short>(274 + 25 * k);
}
short button_bottom(short k) {
  return static_cast<short>(291 + 25 * k);
}

void plain(short k) {
  gfx::setcolor(7);
  gfx::rectangle(gfx::kGBorder, 515, button_top(k), 619, button_bottom(k));
}

void raised(short k) {
  Fenster1(515, button_top(k), 619, button_bottom(k));
}

}  // namespace

short Fenster3(short position, short Taste) {
  short result = position;
  if (position < 0 || position > 5) return result;
  if (Taste == 9) {
    plain(position);
    result = static_cast<short>((position + 1) % 6);
    raised(result);
  }
  if (Taste == 15) {
    plain(position);
    result = static_cast<short>((position + 5) % 6);
    raised(result);
  }
  return result;
}

void Fenster4(short s0, short s1, short s2, short s3, short s4, short s5) {
  const short flags[6] = {s0, s1, s2, s3, s4, s5};
  SetZgrSicht(2);
  for (short k = 0; k < 6; ++k) {
    if (flags[k] == 0) plain(k);
    if (flags[k] == 1) raised(k);
  }
  SetZgrSicht(1);
}

}  // namespace kd
