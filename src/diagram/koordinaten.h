#pragma once

#include "record/beschreibung.h"

namespace kd {

// The empty label bar across the top of the diagram, with "x:" and "y:".
void xyLeiste(Beschreibung& b);

// r and y under the pointer (from ev): stored in xk, yk, their texts in xA,
// yA, and both written into the bar.
void Koordinaten(Beschreibung& b);

}  // namespace kd
