#include "dialogs/dialogs.h"

#include "dialogs/aufloesung_abfrage.h"
#include "dialogs/dialog_drawing.h"
#include "dialogs/eingabe.h"
#include "dialogs/paar_abfrage.h"
#include "platform/cp437.h"
#include "screen/fenster.h"

namespace kd {

namespace {

constexpr DosText kStartLabel = dos("Startwert (1-4):");
constexpr DosText kEndLabel = dos("Endwert (1-4):");
constexpr DosText kResolutionLabel = dos("Auflösung x (100-500):");
constexpr DosText kAccuracyLabel = dos("Genauigkeit (1-4):");
constexpr DosText kRangeLabel = dos("y - Bereich von (0-1):");

// Start and end value of r, with their panel boxes; the rows differ by dialog.
PairQuery r_interval(short first_row, short second_row) {
  const auto row = [](short y) { return Rect{330, y, 420, static_cast<short>(y + 15)}; };
  return PairQuery{
      Eingabe,
      first_row,
      row(first_row),
      second_row,
      row(second_row),
      &Beschreibung::Startwert,
      &Beschreibung::ZStartwert,
      &Beschreibung::Endwert,
      &Beschreibung::ZEndwert,
      Rect{516, 51, 612, 63},
      517,
      50,
      Rect{516, 91, 612, 103},
      517,
      90,
      1,
      4.0f,
      Rect{332, static_cast<short>(second_row + 1), 410, static_cast<short>(second_row + 14)},
      250};
}

}  // namespace

void Abfrage(Beschreibung& b) {
  dialog::fill(7, 199, 140, 449, 270);
  Nullstellen(b);
  Fenster1(199, 140, 449, 270);
  dialog::text_at(0, 220, 160, kStartLabel.c_str());
  dialog::text_at(0, 220, 180, kEndLabel.c_str());
  dialog::text_at(0, 220, 200, kResolutionLabel.c_str());
  dialog::text_at(0, 220, 220, kAccuracyLabel.c_str());
  dialog::entry_box(385, 200, 415, 215);
  dialog::entry_box(385, 220, 398, 235);
  PaarAbfrage(b, r_interval(160, 180));
  // The record holds no level yet: only a typed level may end the start-up query.
  AufloesungAbfrage(b, Rect{220, 250, 430, 265}, true);
  dialog::fill(0, 199, 140, 449, 270);
}

void Abfrage1(Beschreibung& b) {
  dialog::fill(7, 199, 190, 449, 290);
  Nullstellen(b);
  Fenster1(199, 190, 449, 290);
  dialog::text_at(0, 220, 200, kStartLabel.c_str());
  dialog::entry_box(330, 200, 420, 215);
  dialog::text_at(0, 220, 220, kEndLabel.c_str());
  dialog::entry_box(330, 220, 420, 235);
  PaarAbfrage(b, r_interval(200, 220));
}

void Einstellung(Beschreibung& b) {
  dialog::fill(7, 199, 190, 449, 290);
  Fenster1(199, 190, 449, 290);
  dialog::text_at(0, 220, 200, kResolutionLabel.c_str());
  dialog::entry_box(385, 200, 415, 215);
  dialog::text_at(0, 220, 220, kAccuracyLabel.c_str());
  dialog::entry_box(385, 220, 398, 235);
  AufloesungAbfrage(b, Rect{220, 250, 400, 270}, false);
}

void Bereich(Beschreibung& b) {
  dialog::fill(7, 199, 190, 449, 290);
  Fenster1(199, 190, 449, 290);
  dialog::text_at(0, 220, 200, kRangeLabel.c_str());
  dialog::entry_box(220, 220, 303, 234);
  dialog::text_at(0, 306, 220, "-");
  dialog::entry_box(220, 240, 303, 254);
  b.yunten[0] = 0;
  b.yoben[0] = 0;
  b.Zyunten = 0;
  b.Zyoben = 0;
  const PairQuery q{Eingabe2,
                    220,
                    Rect{220, 220, 303, 234},
                    240,
                    Rect{220, 240, 303, 254},
                    &Beschreibung::yunten,
                    &Beschreibung::Zyunten,
                    &Beschreibung::yoben,
                    &Beschreibung::Zyoben,
                    Rect{516, 231, 613, 242},
                    517,
                    230,
                    Rect{517, 211, 611, 222},
                    517,
                    210,
                    4,
                    1.0f,
                    Rect{221, 241, 302, 253},
                    270};
  PaarAbfrage(b, q);
}

}  // namespace kd
