#include "screen/fenster.h"

#include "gfx/graphics.h"

namespace kd {

using namespace gfx;

// The edge order decides the corner colours: the edge drawn later wins.
void Fenster1(short x1, short y1, short x2, short y2) {
  setcolor(15);
  moveto(x1, y1);
  lineto(x1, y2);
  moveto(x1, y1);
  lineto(x2, y1);
  setcolor(8);
  moveto(x2, y1);
  lineto(x2, y2);
  moveto(x1, y2);
  lineto(x2, y2);
}

void Fenster2(short x1, short y1, short x2, short y2) {
  setcolor(15);
  moveto(x2, y1);
  lineto(x2, y2);
  moveto(x1, y2);
  lineto(x2, y2);
  setcolor(8);
  moveto(x1, y1);
  lineto(x1, y2);
  moveto(x1, y1);
  lineto(x2, y1);
}

}  // namespace kd
