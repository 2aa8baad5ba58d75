#include "dialogs/paar_abfrage.h"

#include <cstdlib>

#include "dialogs/dialog_drawing.h"
#include "platform/cp437.h"

namespace kd {

void PaarAbfrage(Beschreibung& b, const PairQuery& q) {
  static constexpr DosText kOrder = dos("Endwert kleiner als Startwert");
  char(&first_text)[80] = b.*q.first_text;
  char(&second_text)[80] = b.*q.second_text;
  float& first = b.*q.first_number;
  float& second = b.*q.second_number;
  short ok = 0;
  while (ok != 1) {
    dialog::entry_box(q.first_box.x1, q.first_box.y1, q.first_box.x2, q.first_box.y2);
    dialog::entry_box(q.second_box.x1, q.second_box.y1, q.second_box.x2, q.second_box.y2);
    q.field(b, q.first_row);
    dialog::copy_text(first_text, b.Wert);
    dialog::fill(15, q.first_panel.x1, q.first_panel.y1, q.first_panel.x2, q.first_panel.y2);
    dialog::text_at(q.panel_colour, q.first_panel_x, q.first_panel_y, first_text);
    first = static_cast<float>(std::atof(first_text));
    second = -1;
    while (second <= first && ok != 1) {
      q.field(b, q.second_row);
      dialog::copy_text(second_text, b.Wert);
      second = static_cast<float>(std::atof(second_text));
      // A first value at the top leaves no greater second value: entering the
      // top again starts a new pass.
      if (second == q.top && first == q.top) ok = 1;
      if (second <= first && ok == 0) {
        dialog::fill(15, q.order_error_area.x1, q.order_error_area.y1, q.order_error_area.x2,
                     q.order_error_area.y2);
        dialog::show_message(kOrder.c_str(), q.message_row);
        second_text[0] = second_text[1] = 0;
        second = 0;
      }
    }
    ok = 1;
    if (first == q.top && second == q.top) ok = 0;
  }
  dialog::fill(15, q.second_panel.x1, q.second_panel.y1, q.second_panel.x2, q.second_panel.y2);
  dialog::text_at(q.panel_colour, q.second_panel_x, q.second_panel_y, second_text);
}

}  // namespace kd
