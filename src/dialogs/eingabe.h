#pragma once

#include "record/beschreibung.h"

namespace kd {

// The entry field for values of r (1 to 4), text at column 332 of row y.
void Eingabe(Beschreibung& b, short y);
// The entry field for y bounds (0.000001 to 1), text at column 222; starts from "0".
void Eingabe2(Beschreibung& b, short y);

}  // namespace kd
