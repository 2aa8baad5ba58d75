#pragma once

#include "gfx/cp437.h"

namespace kd {

// The three sizes of the face Helv the program uses.
inline constexpr gfx::DosText kFontStandard = gfx::dos(" t'Helv' h14w10b ");
inline constexpr gfx::DosText kFontTitle = gfx::dos(" t'Helv' h20w16b ");
inline constexpr gfx::DosText kFontBody = gfx::dos(" t'Helv' h12w10b ");

}  // namespace kd
