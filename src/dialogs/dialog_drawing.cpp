/*
 * Draws by setting the shared graphics colour, and for text the position, just before the output,
 * and does not restore them afterwards; it also copies and converts field text within fixed
 * limits.
 */
#include "dialogs/dialog_drawing.h"

#include <cmath>
#include <cstdlib>

#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "screen/fenster.h"

namespace kd::dialog {

using namespace gfx;

void entry_box(short x1, short y1, short x2, short y2) {
  setcolor(15);
  // The fill comes first, since it would cover a frame drawn on the same corners.
  rectangle(kGFillInterior, x1, y1, x2, y2);
  Fenster2(x1, y1, x2, y2);
}

void fill(short colour, short x1, short y1, short x2, short y2) {
  setcolor(colour);
  rectangle(kGFillInterior, x1, y1, x2, y2);
}

void show_message(const char* text, short row) {
  short w = getgtextextent(text);
  // A text 100 pixels wide starts at column 274.
  moveto(static_cast<short>(324 - w / 2), row);
  setcolor(2);
  outgtext(text);
}

void text_at(short colour, short x, short y, const char* text) {
  setcolor(colour);
  moveto(x, y);
  outgtext(text);
}

void copy_text(char (&to)[80], const char* from) {
  std::size_t i = 0;
  // Stops after 79 characters, which leaves the last byte for the terminator.
  for (; i + 1 < sizeof(to) && from[i] != 0; ++i) to[i] = from[i];
  to[i] = 0;
}

short atof_to_short(const char* text) {
  double v = std::trunc(std::atof(text));
  if (!(v > -32768.0)) return -32768;  // NaN lands here too
  if (v > 32767.0) return 32767;
  return static_cast<short>(v);
}

}  // namespace kd::dialog
