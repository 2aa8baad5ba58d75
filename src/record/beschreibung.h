#pragma once

#include <cstdint>

namespace kd {

// The one parameter record of a run. Every parameter is kept twice: as the
// text the user typed (or the zoom made) and as the number the computation
// uses. Field order and types are the old program's.
struct Beschreibung {
  char Wert[80];       // text being typed in the entry field
  float ZWert;         // its value
  char Startwert[80];  // left end of the r interval
  float ZStartwert;
  char Endwert[80];  // right end of the r interval
  float ZEndwert;
  char Aufloesung[80];  // diagram width in columns
  std::int16_t ZAufloesung;
  char Genauigkeit[80];  // accuracy level 1-4
  std::int16_t ZGenauigkeit;
  float gen;        // step between seeds, set from the level
  char yunten[80];  // lower bound of the visible range
  float Zyunten;
  char yoben[80];  // upper bound of the visible range
  float Zyoben;
  char Lausg[80];    // number-to-text input: digits of value * 1e6
  char Rausg[80];    // number-to-text output
  float xk;          // r under the pointer
  std::int32_t xkl;  // unused
  char xA[80];       // text of xk
  float yk;          // x under the pointer
  std::int32_t ykl;  // unused
  char yA[80];       // text of yk
};

// The old types, checked when compiling, not by a test that runs: the
// texts are 80 bytes, the accuracy and width 16-bit, the numbers 32-bit.
static_assert(sizeof(Beschreibung::Wert) == 80 && sizeof(Beschreibung::yA) == 80);
static_assert(sizeof(Beschreibung::ZAufloesung) == 2 && sizeof(Beschreibung::ZGenauigkeit) == 2);
static_assert(sizeof(Beschreibung::xkl) == 4 && sizeof(Beschreibung::gen) == 4);

// Empties the entry text and the start and end values, nothing else.
void Nullstellen(Beschreibung& b);

}  // namespace kd
