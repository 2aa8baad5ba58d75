/*
 * Reads two settings from the keyboard into the record, first the resolution and then the accuracy
 * level, each in a loop that Return ends. A resolution outside 100 to 500 starts the first entry
 * again. Text goes to fixed screen positions, so a caller must draw its entry boxes there
 * beforehand.
 */
#include "dialogs/aufloesung_abfrage.h"

#include "dialogs/field_text.h"
#include "input/keyboard.h"
#include "record/seed_steps.h"
#include "screen/draw.h"
#include "screen/panel.h"
#include "text/cp437.h"

namespace kd {

void AufloesungAbfrage(Beschreibung& b, Rect message_line, bool level_required) {
  b.Aufloesung[0] = 0;
  b.ZAufloesung = 0;
  short pos = 0, taste = 0, ok = 0;
  auto draw_resolution = [&] { draw::text_at(1, 387, 200, b.Aufloesung); };
  while (ok != 1) {
    do {
      taste = Tastaturerkennung();
      // Done on each key, so an error message at row 250 goes with the next key; message_line has
      // to cover that row.
      draw::fill(7, message_line);
      if (taste >= '0' && taste <= '9') {
        b.Aufloesung[pos] = static_cast<char>(taste);
        b.Aufloesung[pos + 1] = 0;
        ++pos;
        draw_resolution();
      }
      if (pos == 3) {
        // Three digits at most: a further digit replaces the third.
        draw::fill(15, {387, 201, 413, 214});
        // Typing the third digit also lands here. pos then rests at 2, so 4 typed after 123 gives
        // 124.
        b.Aufloesung[2] = static_cast<char>(taste);
        b.Aufloesung[3] = 0;
        draw_resolution();
        pos = 2;
      }
      if (taste == 8 && pos >= 1) {
        draw::fill(15, {387, 201, 413, 214});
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
      draw::fill(15, {387, 201, 413, 214});
      draw::show_message(dialog::kWrongInput.c_str(), 250);
      pos = 0;
    }
  }
  panel::show_value(panel::kResolution, b.Aufloesung);

  // From here ok means a level was typed during this call. Genauigkeit is not cleared, so without
  // level_required a bare Return keeps its old level.
  ok = 0;
  taste = 0;
  do {
    taste = Tastaturerkennung();
    if (ok == 1) draw::fill(15, {386, 221, 397, 234});
    if (taste >= '1' && taste <= '4') {
      b.Genauigkeit[0] = static_cast<char>(taste);
      b.Genauigkeit[1] = 0;
      draw::text_at(1, 387, 220, b.Genauigkeit);
      ok = 1;
    }
    draw::text_at(1, 387, 220, b.Genauigkeit);
  } while (!(taste == 13 && (ok == 1 || !level_required)));
  b.ZGenauigkeit = dialog::atof_to_short(b.Genauigkeit);
  panel::show_value(panel::kAccuracy, b.Genauigkeit);
  if (is_level(b.ZGenauigkeit)) b.gen = seed_step(b.ZGenauigkeit);  // else gen keeps its value
}

}  // namespace kd
