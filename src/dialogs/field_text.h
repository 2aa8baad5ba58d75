#pragma once

#include "text/cp437.h"

namespace kd::dialog {

// The message of every refused value.
inline constexpr DosText kWrongInput = dos("Falsche Eingabe");

// Copies a zero-terminated text into an 80-byte field, always terminated.
void copy_text(char (&to)[80], const char* from);
// atof's value truncated toward zero into 16 bits, saturating rather than wrapping.
short atof_to_short(const char* text);

}  // namespace kd::dialog
