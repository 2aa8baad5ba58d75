#include "dialogs/dialog_drawing.h"
#include "dialogs/queries.h"
#include "input/keyboard.h"
#include "platform/cp437.h"

namespace kd {

namespace {

// The seed step of each accuracy level, stored in single precision.
void set_gen(Beschreibung& b) {
  switch (b.ZGenauigkeit) {
    case 1:
      b.gen = static_cast<float>(0.05);
      break;
    case 2:
      b.gen = static_cast<float>(0.0025);
      break;
    case 3:
      b.gen = static_cast<float>(0.001);
      break;
    case 4:
      b.gen = static_cast<float>(0.0001);
      break;
    default:
      break;  // gen keeps its value
  }
}

}  // namespace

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
  set_gen(b);
}

}  // namespace kd
