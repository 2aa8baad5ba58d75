#include "dialogs/aufloesung_abfrage.h"

#include "dialogs/dialog_drawing.h"
#include "input/keyboard.h"
#include "platform/cp437.h"
#include "record/seed_steps.h"

namespace kd {

void AufloesungAbfrage(Beschreibung& b, Rect message_line, bool level_required) {
  static constexpr DosText kWrong = dos("Falsche Eingabe");
  b.Aufloesung[0] = 0;
  b.ZAufloesung = 0;
  short pos = 0, taste = 0, ok = 0;
  auto draw_resolution = [&] { dialog::text_at(1, 387, 200, b.Aufloesung); };
  while (ok != 1) {
    do {
      taste = Tastaturerkennung();
      dialog::fill(7, message_line.x1, message_line.y1, message_line.x2, message_line.y2);
      if (taste >= '0' && taste <= '9') {
        b.Aufloesung[pos] = static_cast<char>(taste);
        b.Aufloesung[pos + 1] = 0;
        ++pos;
        draw_resolution();
      }
      if (pos == 3) {
        // Three digits at most: a further digit replaces the third.
        dialog::fill(15, 387, 201, 413, 214);
        b.Aufloesung[2] = static_cast<char>(taste);
        b.Aufloesung[3] = 0;
        draw_resolution();
        pos = 2;
      }
      if (taste == 8 && pos >= 1) {
        dialog::fill(15, 387, 201, 413, 214);
        --pos;
        b.Aufloesung[pos] = 0;
        draw_resolution();
      }
      b.ZAufloesung = dialog::atof_to_short(b.Aufloesung);
    } while (taste != 13);
    if (b.ZAufloesung >= 100 && b.ZAufloesung <= 500) {
      ok = 1;
    } else {
      taste = 0;
      dialog::fill(15, 387, 201, 413, 214);
      dialog::show_message(kWrong.c_str(), 250);
      pos = 0;
    }
  }
  dialog::fill(15, 516, 131, 544, 143);
  dialog::text_at(1, 517, 130, b.Aufloesung);

  ok = 0;
  taste = 0;
  do {
    taste = Tastaturerkennung();
    if (ok == 1) dialog::fill(15, 386, 221, 397, 234);
    if (taste >= '1' && taste <= '4') {
      b.Genauigkeit[0] = static_cast<char>(taste);
      b.Genauigkeit[1] = 0;
      dialog::text_at(1, 387, 220, b.Genauigkeit);
      ok = 1;
    }
    dialog::text_at(1, 387, 220, b.Genauigkeit);
  } while (!(taste == 13 && (ok == 1 || !level_required)));
  b.ZGenauigkeit = dialog::atof_to_short(b.Genauigkeit);
  dialog::fill(15, 516, 171, 526, 183);
  dialog::text_at(1, 517, 170, b.Genauigkeit);
  if (is_level(b.ZGenauigkeit)) b.gen = seed_step(b.ZGenauigkeit);  // else gen keeps its value
}

}  // namespace kd
