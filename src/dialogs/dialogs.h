#pragma once

#include "record/beschreibung.h"

namespace kd {

// The start-up query of all four settings.
void Abfrage(Beschreibung& b);
// The start and end value dialog.
void Abfrage1(Beschreibung& b);
// The resolution and accuracy dialog.
void Einstellung(Beschreibung& b);
// The y-range dialog.
void Bereich(Beschreibung& b);

}  // namespace kd
