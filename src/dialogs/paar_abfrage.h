#pragma once

#include "record/beschreibung.h"
#include "screen/rect.h"

namespace kd {

// What the ordered-pair query reads and where it draws.
struct PairQuery {
  void (*field)(Beschreibung&, short);  // Eingabe or Eingabe2
  short first_row;
  Rect first_box;
  short second_row;
  Rect second_box;
  char (Beschreibung::*first_text)[80];
  float Beschreibung::*first_number;
  char (Beschreibung::*second_text)[80];
  float Beschreibung::*second_number;
  Rect first_panel;  // filled white before the new text
  short first_panel_x, first_panel_y;
  Rect second_panel;
  short second_panel_x, second_panel_y;
  short panel_colour;
  float top;
  Rect order_error_area;
  short message_row;
};

// Asks a first and a second value until the second is greater than the first.
void PaarAbfrage(Beschreibung& b, const PairQuery& q);

}  // namespace kd
