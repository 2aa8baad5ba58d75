#pragma once

#include "record/beschreibung.h"
#include "screen/draw.h"
#include "screen/rect.h"

namespace kd {

// What the ordered-pair query reads and where it draws.
struct PairQuery {
  // One of the two values.
  struct Value {
    short row;  // the entry field's row
    Rect box;   // its entry box in the dialog
    char (Beschreibung::*text)[80];
    float Beschreibung::*number;
    Field panel;  // where the menu panel shows it
  };
  void (*field)(Beschreibung&, short);  // Eingabe or Eingabe2
  Value first, second;
  short panel_colour;
  float top;              // the highest value the field accepts
  Rect order_error_area;  // cleared before the order message
  short message_row;
};

// Asks a first and a second value until the second is greater than the first.
void PaarAbfrage(Beschreibung& b, const PairQuery& q);

}  // namespace kd
