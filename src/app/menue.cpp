/*
 * Draws the menu's panel, runs the start-up query and then loops over mouse events and keys until
 * the state's ende is 1. Clicks are handled while no key is waiting, keys once one has arrived,
 * and both end in the same switch of actions. One record passes through the dialogs, the
 * computation and the pointer step, and the observer is told after the query and after each
 * button's action.
 */
#include "app/menue.h"

#include <cstring>

#include "app/observer.h"
#include "diagram/berechnung.h"
#include "diagram/koordinaten.h"
#include "dialogs/dialogs.h"
#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "machine/machine.h"
#include "screen/draw.h"
#include "screen/fenster.h"
#include "screen/hilfe.h"
#include "screen/panel.h"
#include "screen/start.h"
#include "text/cp437.h"

namespace kd {

using namespace gfx;

namespace {

constexpr DosText kButtons[6] = {dos("Start-Endwert:"), dos("Auflösung:"), dos("y-Bereich:"),
                                 dos("Berechnen:"),     dos("Hilfe:"),     dos("Ende:")};

void caption(const char* text, short y) {
  draw::text_at(0, 515, y, text);
}

// Besides drawing, this sets the record's y range to 0.001 to 1, as text and as number together,
// so a range that b brought along is overwritten.
void draw_panel(Beschreibung& b) {
  static constexpr DosText kStart = dos("Startwert:"), kEnd = dos("Endwert:"),
                           kResolution = dos("Auflösung x:"), kAccuracy = dos("Genauigkeit:"),
                           kRange = dos("y - Bereich:");
  setcolor(7);
  rectangle(kGFillInterior, 511, 0, 623, 480);
  Fenster1(511, 0, 624, 480);
  caption(kStart.c_str(), 30);
  draw::entry_box(panel::kStart.frame);
  caption(kEnd.c_str(), 70);
  draw::entry_box(panel::kEnd.frame);
  caption(kResolution.c_str(), 110);
  draw::entry_box(panel::kResolution.frame);
  caption(kAccuracy.c_str(), 150);
  draw::entry_box(panel::kAccuracy.frame);
  caption(kRange.c_str(), 190);
  draw::entry_box(panel::kUpper.frame);
  draw::entry_box(panel::kLower.frame);
  setcolor(0);
  for (short k = 0; k < panel::kButtonCount; ++k) {
    // Half the text's width is taken off the centre column, so a label 60 pixels wide starts 30
    // pixels to the left of it.
    short gr = getgtextextent(kButtons[k].c_str());
    moveto(static_cast<short>(panel::kButtonLabelCentre - gr / 2),
           static_cast<short>(panel::button(k).y1 + 1));
    outgtext(kButtons[k].c_str());
  }
  Fenster2(513, 271, 621, 419);
  std::strcpy(b.yunten, "0.001");
  b.Zyunten = static_cast<float>(0.001);
  std::strcpy(b.yoben, "1");
  b.Zyoben = 1;
  draw::text_at(panel::kLower.colour, panel::kLower.field.x, panel::kLower.field.y, b.yunten);
  draw::text_at(panel::kUpper.colour, panel::kUpper.field.x, panel::kUpper.field.y, b.yoben);
  const Rect first = panel::button(0);
  Fenster1(first.x1, first.y1, first.x2, first.y2);
  // The menu starts on its first button: the page's live region names it.
  platform::machine().texts.raised(first.x1, first.y1, first.x2, first.y2);
}

bool on_button(short k) {
  const Rect r = panel::button(k);
  return ev.x >= r.x1 && ev.x <= r.x2 && ev.y >= r.y1 && ev.y <= r.y2;
}

void highlight_only(short k) {
  // Each comparison gives 1 or 0, which are Fenster4's values for highlighted and plain, so the
  // old highlight is cleared in the same call.
  Fenster4(k == 0, k == 1, k == 2, k == 3, k == 4, k == 5);
}

// What button k does, by mouse or by Return.
void run_action(Beschreibung& b, MenuState& s, short k) {
  switch (k) {
    case 0:
      Abfrage1(b);
      break;
    case 1:
      Einstellung(b);
      break;
    case 2:
      Bereich(b);
      break;
    case 3:
      Berechnung(b);
      xyLeiste(b);
      break;
    case 4:
      Hilfe();
      break;
    default:
      s.ende = 1;
      break;
  }
  // Only a shown diagram has a readout.
  s.xyein = k == 3 ? 1 : 0;
}

// A click also moves the highlight to the button.
void mouse_action(Beschreibung& b, MenuState& s, short k) {
  // Drawn before the action, so that the clicked button is already highlighted while its dialog or
  // computation runs.
  highlight_only(k);
  run_action(b, s, k);
  s.position = k;
}

// Holds one observer at a time: setting another replaces it, and null turns the notices off.
MenuObserver g_observer = nullptr;

}  // namespace

void set_menu_observer(MenuObserver observer) {
  g_observer = observer;
}

void notify_menu_observer(MenuStep step, const Beschreibung& b) {
  if (g_observer != nullptr) g_observer(step, b);
}

void Menue(Beschreibung& b) {
  draw_panel(b);
  MenuState s;
  Start();
  Abfrage(b);
  notify_menu_observer(MenuStep::kQuery, b);
  MouseInit();
  s.ende = 0;
  s.xyein = 0;
  while (s.ende != 1) {
    // ende is tested here as well, so that a click on the last button stops the polling even
    // though no key has come.
    while (kbhit() == 0 && s.ende != 1) {
      s.rtn = GetMouseEvent(&ev);
      // Each button is tested on its own, against ev as it stands.
      for (short k = 0; k < panel::kButtonCount; ++k) {
        if (on_button(k) && ev.fsBtn == 1) {
          mouse_action(b, s, k);
          notify_menu_observer(button_step(k), b);
        }
      }
      if (s.xyein == 1) Zeigerschritt(b, s);
    }
    // getch would wait for a key, so it is skipped once a click has ended the menu.
    if (s.ende == 0) s.Taste = static_cast<short>(getch());
    SetZgrSicht(2);
    s.position = Fenster3(s.position, s.Taste);
    SetZgrSicht(1);
    for (short k = 0; k < panel::kButtonCount; ++k) {
      // Return acts on the highlighted button. The action leaves position alone, so at most one k
      // matches in a pass.
      if (s.position == k && s.Taste == 13) {
        run_action(b, s, k);
        notify_menu_observer(button_step(k), b);
      }
    }
  }
}

}  // namespace kd
