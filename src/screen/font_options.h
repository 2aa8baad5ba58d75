#pragma once

#include "text/cp437.h"

namespace kd {

// The three sizes of the face Helv the program uses.
inline constexpr DosText kFontStandard = dos(" t'Helv' h14w10b ");
inline constexpr DosText kFontTitle = dos(" t'Helv' h20w16b ");
inline constexpr DosText kFontBody = dos(" t'Helv' h12w10b ");

}  // namespace kd
