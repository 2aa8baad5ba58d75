#pragma once

#include <cstddef>

namespace kd::dialog {

// A white entry box with a sunken frame on the same corners.
void entry_box(short x1, short y1, short x2, short y2);
// A filled rectangle in one colour.
void fill(short colour, short x1, short y1, short x2, short y2);
// A text in green, centred on column 324 of the message row.
void show_message(const char* text, short row);
// A text in a colour at its upper-left corner.
void text_at(short colour, short x, short y, const char* text);
// Copies a zero-terminated text into an 80-byte field, always terminated.
void copy_text(char (&to)[80], const char* from);
// atof's value truncated toward zero into 16 bits, saturating rather than wrapping.
short atof_to_short(const char* text);

}  // namespace kd::dialog
