#include <cmath>
#include <cstring>

#include "app/menue.h"
#include "app/observer.h"
#include "diagram/koordinaten.h"
#include "diagram/umwandlung.h"
#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "input/mouse.h"

namespace kd {

using namespace gfx;

namespace {

// Rows from 400 - ceil(3W/5) to 400 and columns 260 -+ W/2: the exact integer
// form of the old test done in extended precision.
bool over_diagram(int W) {
  const int xausg = W / 2;
  const int three_w = 3 * W;
  const int up = three_w >= 0 ? (three_w + 4) / 5 : -((-three_w) / 5);
  return ev.x >= 260 - xausg && ev.x <= 260 + xausg && ev.y >= 400 - up && ev.y <= 400;
}

void show_value(short colour, short x1, short y1, short x2, short y2, short tx, short ty,
                const char* text) {
  setcolor(15);
  rectangle(kGFillInterior, x1, y1, x2, y2);
  setcolor(colour);
  moveto(tx, ty);
  outgtext(text);
}

// The smaller of the two corners' values becomes the low end, whichever way
// the drag went.
void order_corners(float press, float release, float& low, float& high) {
  if (release >= press) {
    high = release;
    low = press;
  } else {
    high = press;
    low = release;
  }
}

// A drag within one column or one row would give an empty interval or
// range, which no diagram can show. Repeated zooms out reach corners beyond
// the float range, where the readout's extrapolation gives inf (and inf
// minus inf NaN): then the record would no longer hold two ordered, finite
// bounds. Such a drag changes nothing.
bool sound_corners(float xeins, float yeins, float xzwei, float yzwei) {
  const bool finite =
      std::isfinite(xeins) && std::isfinite(yeins) && std::isfinite(xzwei) && std::isfinite(yzwei);
  return finite && xzwei != xeins && yzwei != yeins;
}

void drag(Beschreibung& b) {
  setcolor(5);
  moveto(300, 8);
  outgtext("Zoomen");
  const float xeins = b.xk, yeins = b.yk;
  float xzwei = xeins, yzwei = yeins;
  short ok = 0;
  while (ok != 1) {
    // The readout follows the event as it stood before this poll, so the end
    // corner is the last position seen while the button was down.
    Koordinaten(b);
    GetMouseEvent(&ev);
    if (ev.fsBtn == 0) {
      ok = 1;
      xzwei = b.xk;
      yzwei = b.yk;
      setcolor(7);
      rectangle(kGFillInterior, 300, 8, 360, 22);
    }
  }
  if (!sound_corners(xeins, yeins, xzwei, yzwei)) return;
  order_corners(xeins, xzwei, b.ZStartwert, b.ZEndwert);
  zahl_zu_text(b, b.ZStartwert, b.Startwert);
  show_value(1, 516, 51, 612, 63, 517, 50, b.Startwert);
  zahl_zu_text(b, b.ZEndwert, b.Endwert);
  show_value(1, 516, 91, 612, 103, 517, 90, b.Endwert);
  order_corners(yeins, yzwei, b.Zyunten, b.Zyoben);
  zahl_zu_text(b, b.Zyunten, b.yunten);
  show_value(4, 517, 231, 611, 242, 517, 230, b.yunten);
  zahl_zu_text(b, b.Zyoben, b.yoben);
  show_value(4, 517, 211, 611, 222, 517, 210, b.yoben);
  notify_menu_observer(kAfterZoom, b);
}

}  // namespace

void Zeigerschritt(Beschreibung& b, const MenuState& s) {
  if (s.rtn == 1 && over_diagram(b.ZAufloesung)) {
    Koordinaten(b);
    if (ev.fsBtn == 1) drag(b);
  }
}

}  // namespace kd
