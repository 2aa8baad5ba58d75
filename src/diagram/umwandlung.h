#pragma once

#include <cstdint>

#include "record/beschreibung.h"

namespace kd {

// Turns the digits in Lausg (a value times 1 000 000, as ltoa wrote it) into
// the six-decimal text in Rausg; Stellen chooses the rule by its digit count.
void Umwandlung(Beschreibung& b, std::int32_t Stellen);

// The whole number-to-text sequence: v times 1 000 000 at extended precision,
// truncated to 32 bits, ltoa into Lausg, Umwandlung, Rausg copied into dest.
// A value whose millionfold does not fit in 32 bits (or is not finite)
// gets "--------" instead of a wrapped number.
void zahl_zu_text(Beschreibung& b, float v, char (&dest)[80]);

// ltoa in base 10: the digits of n, with a minus sign when negative.
void ltoa10(std::int32_t n, char (&out)[80]);

}  // namespace kd
