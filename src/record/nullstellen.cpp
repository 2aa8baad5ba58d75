/*
 * Empties each text with two zero bytes; the rest of its array stays.
 */
#include "record/beschreibung.h"

namespace kd {

void Nullstellen(Beschreibung& b) {
  b.Wert[0] = b.Wert[1] = 0;
  b.Startwert[0] = b.Startwert[1] = 0;
  b.Endwert[0] = b.Endwert[1] = 0;
  b.ZWert = 0;
  b.ZStartwert = 0;
  b.ZEndwert = 0;
}

}  // namespace kd
