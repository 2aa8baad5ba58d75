/*
 * Draws a window for each group of settings, then passes the record on to PaarAbfrage for a pair
 * of bounds or to AufloesungAbfrage for resolution and accuracy. Frame, labels and boxes come
 * first because the entered text is painted over them. The start-up dialog runs both queries in
 * turn and fills its area with colour 0 at the end; the others return with their window still
 * drawn.
 */
#include "dialogs/dialogs.h"

#include "dialogs/aufloesung_abfrage.h"
#include "dialogs/eingabe.h"
#include "dialogs/paar_abfrage.h"
#include "screen/draw.h"
#include "screen/fenster.h"
#include "screen/panel.h"
#include "text/cp437.h"

namespace kd {

namespace {

// The ranges in these labels are only text. AufloesungAbfrage tests 100 to 500 and 1 to 4 itself,
// and the 4 for r is set again in r_interval, so a new limit has to be entered in both places.
constexpr DosText kStartLabel = dos("Startwert (1-4):");
constexpr DosText kEndLabel = dos("Endwert (1-4):");
constexpr DosText kResolutionLabel = dos("Auflösung x (100-500):");
constexpr DosText kAccuracyLabel = dos("Genauigkeit (1-4):");
constexpr DosText kRangeLabel = dos("y - Bereich von (0-1):");

// Start and end value of r, with their panel boxes; the rows differ by dialog.
PairQuery r_interval(short first_row, short second_row) {
  // The sum of a short and an int is an int, which braces would reject as narrowing without the
  // cast. A second row of 180 gives a box from 180 to 195 and an error area from 181 to 194,
  // inside it.
  const auto box = [](short y) { return Rect{330, y, 420, static_cast<short>(y + 15)}; };
  // The text and number entries are pointers to members: they name the fields to use, and the
  // record itself is supplied in the PaarAbfrage call.
  return PairQuery{.field = Eingabe,
                   .first = {.row = first_row,
                             .box = box(first_row),
                             .text = &Beschreibung::Startwert,
                             .number = &Beschreibung::ZStartwert,
                             .panel = panel::kStart.field},
                   .second = {.row = second_row,
                              .box = box(second_row),
                              .text = &Beschreibung::Endwert,
                              .number = &Beschreibung::ZEndwert,
                              .panel = panel::kEnd.field},
                   .panel_colour = panel::kStart.colour,
                   .top = 4.0f,
                   .order_error_area = {332, static_cast<short>(second_row + 1), 410,
                                        static_cast<short>(second_row + 14)},
                   .message_row = 250};
}

}  // namespace

void Abfrage(Beschreibung& b) {
  draw::fill(7, {199, 140, 449, 270});
  Nullstellen(b);
  Fenster1(199, 140, 449, 270);
  draw::text_at(0, 220, 160, kStartLabel.c_str());
  draw::text_at(0, 220, 180, kEndLabel.c_str());
  draw::text_at(0, 220, 200, kResolutionLabel.c_str());
  draw::text_at(0, 220, 220, kAccuracyLabel.c_str());
  // AufloesungAbfrage writes at 387,200 and 387,220 whatever the dialog, so these two boxes must
  // stay here, as in Einstellung.
  draw::entry_box({385, 200, 415, 215});
  draw::entry_box({385, 220, 398, 235});
  PaarAbfrage(b, r_interval(160, 180));
  // The record holds no level yet: only a typed level may end the start-up query.
  AufloesungAbfrage(b, Rect{220, 250, 430, 265}, true);
  draw::fill(0, {199, 140, 449, 270});
}

void Abfrage1(Beschreibung& b) {
  draw::fill(7, {199, 190, 449, 290});
  Nullstellen(b);
  Fenster1(199, 190, 449, 290);
  draw::text_at(0, 220, 200, kStartLabel.c_str());
  draw::entry_box({330, 200, 420, 215});
  draw::text_at(0, 220, 220, kEndLabel.c_str());
  draw::entry_box({330, 220, 420, 235});
  PaarAbfrage(b, r_interval(200, 220));
}

void Einstellung(Beschreibung& b) {
  draw::fill(7, {199, 190, 449, 290});
  Fenster1(199, 190, 449, 290);
  draw::text_at(0, 220, 200, kResolutionLabel.c_str());
  draw::entry_box({385, 200, 415, 215});
  draw::text_at(0, 220, 220, kAccuracyLabel.c_str());
  draw::entry_box({385, 220, 398, 235});
  // Nothing resets the record before this call: with false, a bare Return accepts the level
  // already in Genauigkeit.
  AufloesungAbfrage(b, Rect{220, 250, 400, 270}, false);
}

void Bereich(Beschreibung& b) {
  draw::fill(7, {199, 190, 449, 290});
  Fenster1(199, 190, 449, 290);
  draw::text_at(0, 220, 200, kRangeLabel.c_str());
  draw::entry_box({220, 220, 303, 234});
  draw::text_at(0, 306, 220, "-");
  draw::entry_box({220, 240, 303, 254});
  // Text and number of both y bounds are cleared together; the other settings are left alone here.
  b.yunten[0] = 0;
  b.yoben[0] = 0;
  b.Zyunten = 0;
  b.Zyoben = 0;
  const PairQuery q{.field = Eingabe2,
                    .first = {.row = 220,
                              .box = {220, 220, 303, 234},
                              .text = &Beschreibung::yunten,
                              .number = &Beschreibung::Zyunten,
                              .panel = panel::kLowerForBereich},
                    .second = {.row = 240,
                               .box = {220, 240, 303, 254},
                               .text = &Beschreibung::yoben,
                               .number = &Beschreibung::Zyoben,
                               .panel = panel::kUpper.field},
                    .panel_colour = panel::kLower.colour,
                    .top = 1.0f,
                    .order_error_area = {221, 241, 302, 253},
                    .message_row = 270};
  // The same query serves y through other members, with 1 instead of 4 as top.
  PaarAbfrage(b, q);
}

}  // namespace kd
