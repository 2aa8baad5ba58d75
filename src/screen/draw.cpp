/*
 * Draws boxes and texts through the current colour and position of gfx, setting what each needs
 * and restoring neither.
 */
#include "screen/draw.h"

#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "screen/fenster.h"

namespace kd::draw {

using namespace gfx;

void fill(short colour, Rect r) {
  setcolor(colour);
  rectangle(kGFillInterior, r.x1, r.y1, r.x2, r.y2);
}

void entry_box(Rect r) {
  fill(15, r);
  // The frame comes second, or the fill would cover it.
  Fenster2(r.x1, r.y1, r.x2, r.y2);
}

void text_at(short colour, short x, short y, const char* text) {
  setcolor(colour);
  moveto(x, y);
  outgtext(text);
}

void show_in(const Field& f, short background, short colour, const char* text) {
  fill(background, f.area);
  text_at(colour, f.x, f.y, text);
}

void show_message(const char* text, short row) {
  short w = getgtextextent(text);
  // Half the width goes left of the centre: a text 101 wide starts at 274.
  moveto(static_cast<short>(324 - w / 2), row);
  setcolor(2);
  outgtext(text);
}

}  // namespace kd::draw
