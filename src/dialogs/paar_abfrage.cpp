/*
 * Asks for two numbers through the field function in the query and stores text and number of each
 * through the member pointers in PairQuery. Both answers arrive in the shared b.Wert, so each is
 * copied out before the next field call overwrites it.
 */
#include "dialogs/paar_abfrage.h"

#include <cstdlib>

#include "dialogs/field_text.h"
#include "text/cp437.h"

namespace kd {

void PaarAbfrage(Beschreibung& b, const PairQuery& q) {
  static constexpr DosText kOrder = dos("Endwert kleiner als Startwert");
  char(&first_text)[80] = b.*q.first.text;
  char(&second_text)[80] = b.*q.second.text;
  float& first = b.*q.first.number;
  float& second = b.*q.second.number;
  short ok = 0;
  while (ok != 1) {
    draw::entry_box(q.first.box);
    draw::entry_box(q.second.box);
    q.field(b, q.first.row);
    dialog::copy_text(first_text, b.Wert);
    draw::show_in(q.first.panel, 15, q.panel_colour, first_text);
    first = static_cast<float>(std::atof(first_text));
    // Below any first value the field accepts, so the inner loop runs at least once.
    second = -1;
    while (second <= first && ok != 1) {
      q.field(b, q.second.row);
      dialog::copy_text(second_text, b.Wert);
      second = static_cast<float>(std::atof(second_text));
      // A first value at the top leaves no greater second value: entering the
      // top again starts a new pass.
      if (second == q.top && first == q.top) ok = 1;
      if (second <= first && ok == 0) {
        draw::fill(15, q.order_error_area);
        draw::show_message(kOrder.c_str(), q.message_row);
        second_text[0] = second_text[1] = 0;
        second = 0;
      }
    }
    ok = 1;
    // With both at the top, say 4 and 4, ok=1 only ended the inner loop; 0 restarts with the first
    // value.
    if (first == q.top && second == q.top) ok = 0;
  }
  draw::show_in(q.second.panel, 15, q.panel_colour, second_text);
}

}  // namespace kd
