#pragma once

#include "record/beschreibung.h"

namespace kd {

// The main menu: panel, title, full query, then the loop until "Ende:".
void Menue(Beschreibung& b);

// Moves the highlight one button down for 9 (Tab), one up for 15 (the second
// code of Shift+Tab), with wrap-around; the new position.
short Fenster3(short position, short Taste);
// Sets each button's look: 1 highlighted, 0 plain, anything else unchanged.
void Fenster4(short s0, short s1, short s2, short s3, short s4, short s5);

// The menu's state between passes, for the pointer step.
struct MenuState {
  short position = 0;
  short Taste = 0;
  short ende = 0;
  short xyein = 0;
  short rtn = 0;
};

// The pointer step over a shown diagram: readout, and a zoom when the left
// button alone goes down.
void Zeigerschritt(Beschreibung& b, const MenuState& s);

}  // namespace kd
