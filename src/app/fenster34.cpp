/*
 * Keeps the look of the six menu buttons in step with the highlight. One function moves the
 * highlight by a key code and redraws just the two buttons concerned, the other sets the buttons
 * from six flags, and both draw through the same two helpers.
 */
#include "app/menue.h"
#include "gfx/graphics.h"
#include "input/mouse.h"
#include "machine/machine.h"
#include "screen/fenster.h"
#include "screen/panel.h"

namespace kd {

namespace {

void plain(short k) {
  const Rect r = panel::button(k);
  gfx::setcolor(7);
  gfx::rectangle(gfx::kGBorder, r.x1, r.y1, r.x2, r.y2);
}

void raised(short k) {
  const Rect r = panel::button(k);
  Fenster1(r.x1, r.y1, r.x2, r.y2);
  // The highlight has no words of its own: the page's live region names it.
  platform::machine().texts.raised(r.x1, r.y1, r.x2, r.y2);
}

}  // namespace

short Fenster3(short position, short Taste) {
  short result = position;
  if (position < 0 || position > 5) return result;
  if (Taste == 9) {
    plain(position);
    result = static_cast<short>((position + 1) % panel::kButtonCount);
    raised(result);
  }
  if (Taste == 15) {
    plain(position);
    // Adding kButtonCount - 1 keeps the remainder from going negative: with six buttons, position
    // 0 gives 5 % 6 = 5.
    result = static_cast<short>((position + panel::kButtonCount - 1) % panel::kButtonCount);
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
