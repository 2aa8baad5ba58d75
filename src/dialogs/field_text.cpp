/*
 * Moves typed text into the record's fixed-size fields and 16-bit numbers, cutting or clamping
 * whatever does not fit.
 */
#include "dialogs/field_text.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace kd::dialog {

void copy_text(char (&to)[80], const char* from) {
  std::size_t i = 0;
  for (; i + 1 < sizeof(to) && from[i] != 0; ++i) to[i] = from[i];
  to[i] = 0;
}

short atof_to_short(const char* text) {
  // The fraction goes before the range checks: 2.9 gives 2.
  double v = std::trunc(std::atof(text));
  if (!(v > -32768.0)) return -32768;  // NaN lands here too
  if (v > 32767.0) return 32767;
  return static_cast<short>(v);
}

}  // namespace kd::dialog
