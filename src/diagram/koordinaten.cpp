#include "diagram/koordinaten.h"

#include "diagram/umwandlung.h"
#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "input/mouse.h"
#include "numeric/extended.h"
#include "screen/draw.h"
#include "screen/fenster.h"

namespace kd {

using numeric::Extended;
using namespace gfx;

void xyLeiste(Beschreibung&) {
  setcolor(7);
  rectangle(kGFillInterior, 1, 0, 510, 30);
  Fenster1(3, 0, 510, 30);
  setcolor(9);
  moveto(10, 8);
  outgtext("x:");
  moveto(110, 8);
  outgtext("y:");
}

namespace {

// A value field of the bar: light grey again, then the text in yellow.
void show_field(short x1, short x2, const char* text) {
  draw::show_in(Field{{x1, 8, x2, 22}, x1, 8}, 7, 14, text);
}

}  // namespace

void Koordinaten(Beschreibung& b) {
  const int px = ev.x, py = ev.y;
  // The diagram's mapping inverted, each step rounded to single precision
  // where the old program stored a float.
  const float xausg = static_cast<float>(b.ZAufloesung / 2);
  float xpos1 =
      ((Extended(b.ZEndwert) - Extended(b.ZStartwert)) / Extended(int{b.ZAufloesung})).to_float();
  xpos1 = ((Extended(px) - (Extended(260) - Extended(xausg))) * Extended(xpos1) +
           Extended(b.ZStartwert))
              .to_float();
  b.xk = xpos1;
  zahl_zu_text(b, b.xk, b.xA);
  show_field(23, 100, b.xA);

  const float yausg = (Extended(int{b.ZAufloesung}) * Extended(0.6)).to_float();
  float ypos1 = ((Extended(b.Zyoben) - Extended(b.Zyunten)) / Extended(yausg)).to_float();
  ypos1 = (Extended(400 - py) * Extended(ypos1) + Extended(b.Zyunten)).to_float();
  b.yk = ypos1;
  zahl_zu_text(b, b.yk, b.yA);
  show_field(123, 230, b.yA);
}

}  // namespace kd
