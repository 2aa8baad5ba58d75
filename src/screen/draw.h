#pragma once

#include "screen/rect.h"

namespace kd {

// Where a value is shown: the area refilled before each new text, and the
// text's upper-left corner.
struct Field {
  Rect area;
  short x, y;
};

}  // namespace kd

namespace kd::draw {

// A filled rectangle in one colour.
void fill(short colour, Rect r);
// A white box with a sunken frame on the same corners: the dialogs' entry
// boxes and the panel's value boxes.
void entry_box(Rect r);
// A text in a colour with its upper-left corner at (x, y).
void text_at(short colour, short x, short y, const char* text);
// The field's area filled in background, then the text in colour.
void show_in(const Field& f, short background, short colour, const char* text);
// A text in green, centred on column 324 of the row: the dialogs' messages.
void show_message(const char* text, short row);

}  // namespace kd::draw
