/*
 * Reads a decimal number from the keyboard in one screen row, echoing it as it is typed, until
 * Return confirms a value within limits that has at most one point. Both public functions run the
 * same loop with their own FieldVariant. The accepted text is left in b.Wert and its number in
 * b.ZWert, where PaarAbfrage picks up the text. Widths are measured in the current font.
 */
#include "dialogs/eingabe.h"

#include <cstdlib>

#include "dialogs/field_text.h"
#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "input/keyboard.h"
#include "screen/draw.h"
#include "text/cp437.h"

namespace kd {

using namespace gfx;

namespace {

struct FieldVariant {
  short x0;
  double lower, upper;
  bool preset_zero;
  short message_row;
  Rect message_line;
};

constexpr FieldVariant kRField = {332, 1.0, 4.0, false, 250, {220, 250, 430, 265}};
constexpr FieldVariant kYField = {222, 0.000001, 1.0, true, 270, {220, 270, 430, 285}};

void entry_field(Beschreibung& b, short y, const FieldVariant& v) {
  short taste = 0, pos = 0, gr1 = 0, punkte = 0, ok = 0;
  auto draw_text = [&] { draw::text_at(1, v.x0, y, b.Wert); };
  auto erase_text = [&] {
    draw::fill(15, {v.x0, static_cast<short>(y + 1), static_cast<short>(v.x0 + gr1),
                    static_cast<short>(y + 14)});
  };
  auto reject = [&] {
    taste = 0;
    erase_text();
    draw::show_message(dialog::kWrongInput.c_str(), v.message_row);
    pos = 0;
    b.Wert[0] = 0;
  };
  if (v.preset_zero) {
    // pos stays 0, so the first digit typed overwrites this zero instead of following it.
    b.Wert[0] = '0';
    b.Wert[1] = 0;
  }
  while (ok != 1) {
    do {
      taste = Tastaturerkennung();
      if ((taste >= '0' && taste <= '9') || taste == '.') {
        b.Wert[pos] = static_cast<char>(taste);
        b.Wert[pos + 1] = 0;
        draw_text();
        ++pos;
      }
      // Right after a ninth character the width of the first eight is kept.
      if (pos <= 8) gr1 = getgtextextent(b.Wert);
      // gr1 was measured just above on the text still on screen, so the erase covers the character
      // about to go.
      if (taste == 8 && pos >= 1) {
        erase_text();
        --pos;
        b.Wert[pos] = 0;
        draw_text();
      }
      if (pos == 9) {
        // The ninth cell is the last: every further character replaces it.
        draw::fill(15, {static_cast<short>(v.x0 + gr1), static_cast<short>(y + 1),
                        static_cast<short>(v.x0 + gr1 + 10), static_cast<short>(y + 14)});
        b.Wert[8] = static_cast<char>(taste);
        b.Wert[9] = 0;
        draw_text();
        pos = 8;
      }
      if (pos == 1) draw::fill(7, v.message_line);
    } while (taste != 13);
    // An empty text gives 0, which is below both lower limits, so Return alone is refused.
    b.ZWert = static_cast<float>(std::atof(b.Wert));
    if (static_cast<double>(b.ZWert) <= v.upper && static_cast<double>(b.ZWert) >= v.lower) {
      ok = 1;
    } else {
      reject();
    }
    // atof stops at a second point: "1.2.3" reads as 1.2 and passes the range check, so the points
    // are counted separately.
    punkte = 0;
    for (const char* p = b.Wert; *p != 0; ++p) punkte = static_cast<short>(punkte + (*p == '.'));
    if (punkte >= 2) {
      ok = 0;
      reject();
    }
  }
}

}  // namespace

void Eingabe(Beschreibung& b, short y) {
  entry_field(b, y, kRField);
}
void Eingabe2(Beschreibung& b, short y) {
  entry_field(b, y, kYField);
}

}  // namespace kd
