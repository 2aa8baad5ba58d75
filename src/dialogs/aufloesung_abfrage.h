#pragma once

#include "record/beschreibung.h"
#include "screen/rect.h"

namespace kd {

// Reads the resolution (100 to 500) and the accuracy level (1 to 4) and sets
// gen. With level_required, Return is taken in the accuracy field only once a
// level has been typed there.
void AufloesungAbfrage(Beschreibung& b, Rect message_line, bool level_required);

}  // namespace kd
