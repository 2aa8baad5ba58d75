#pragma once

#include "app/beschreibung.h"

namespace kd {

// An axis-parallel rectangle, corners included.
struct Rect {
  short x1, y1, x2, y2;
};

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

// Reads the resolution (100 to 500) and the accuracy level (1 to 4) and sets
// gen. With level_required, Return is taken in the accuracy field only once a
// level has been typed there.
void AufloesungAbfrage(Beschreibung& b, Rect message_line, bool level_required);

// The start-up query of all four settings.
void Abfrage(Beschreibung& b);
// The start and end value dialog.
void Abfrage1(Beschreibung& b);
// The resolution and accuracy dialog.
void Einstellung(Beschreibung& b);
// The y-range dialog.
void Bereich(Beschreibung& b);

}  // namespace kd
