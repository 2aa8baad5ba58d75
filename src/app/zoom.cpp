#include <cmath>
#include <cstring>

#include "app/menue.h"
#include "app/observer.h"
#include "diagram/koordinaten.h"
#include "diagram/umwandlung.h"
#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "input/mouse.h"
#include "screen/panel.h"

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
  panel::show_value(panel::kStart, b.Startwert);
  zahl_zu_text(b, b.ZEndwert, b.Endwert);
  panel::show_value(panel::kEnd, b.Endwert);
  order_corners(yeins, yzwei, b.Zyunten, b.Zyoben);
  zahl_zu_text(b, b.Zyunten, b.yunten);
  panel::show_value(panel::kLower, b.yunten);
  zahl_zu_text(b, b.Zyoben, b.yoben);
  panel::show_value(panel::kUpper, b.yoben);
  notify_menu_observer(MenuStep::kZoom, b);
}

}  // namespace

void Zeigerschritt(Beschreibung& b, const MenuState& s) {
  if (s.rtn == 1 && over_diagram(b.ZAufloesung)) {
    Koordinaten(b);
    if (ev.fsBtn == 1) drag(b);
  }
}

}  // namespace kd
