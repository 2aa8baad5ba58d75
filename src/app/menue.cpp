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
#include "platform/cp437.h"
#include "screen/fenster.h"
#include "screen/hilfe.h"
#include "screen/start.h"

namespace kd {

using namespace gfx;

namespace {

constexpr DosText kButtons[6] = {dos("Start-Endwert:"), dos("Auflösung:"), dos("y-Bereich:"),
                                 dos("Berechnen:"),     dos("Hilfe:"),     dos("Ende:")};

void caption(const char* text, short y) {
  setcolor(0);
  moveto(515, y);
  outgtext(text);
}

void value_box(short x1, short y1, short x2, short y2) {
  setcolor(15);
  rectangle(kGFillInterior, x1, y1, x2, y2);
  Fenster2(x1, y1, x2, y2);
}

void draw_panel(Beschreibung& b) {
  static constexpr DosText kStart = dos("Startwert:"), kEnd = dos("Endwert:"),
                           kResolution = dos("Auflösung x:"), kAccuracy = dos("Genauigkeit:"),
                           kRange = dos("y - Bereich:");
  setcolor(7);
  rectangle(kGFillInterior, 511, 0, 623, 480);
  Fenster1(511, 0, 624, 480);
  caption(kStart.c_str(), 30);
  value_box(515, 50, 613, 64);
  caption(kEnd.c_str(), 70);
  value_box(515, 90, 613, 104);
  caption(kResolution.c_str(), 110);
  value_box(515, 130, 545, 144);
  caption(kAccuracy.c_str(), 150);
  value_box(515, 170, 527, 184);
  caption(kRange.c_str(), 190);
  value_box(515, 210, 613, 224);
  value_box(515, 230, 613, 244);
  setcolor(0);
  for (short k = 0; k < 6; ++k) {
    short gr = getgtextextent(kButtons[k].c_str());
    moveto(static_cast<short>(567 - gr / 2), static_cast<short>(275 + 25 * k));
    outgtext(kButtons[k].c_str());
  }
  Fenster2(513, 271, 621, 419);
  std::strcpy(b.yunten, "0.001");
  b.Zyunten = static_cast<float>(0.001);
  std::strcpy(b.yoben, "1");
  b.Zyoben = 1;
  setcolor(4);
  moveto(517, 230);
  outgtext(b.yunten);
  moveto(517, 210);
  outgtext(b.yoben);
  Fenster1(515, 274, 619, 291);
}

bool on_button(short k) {
  return ev.x >= 515 && ev.x <= 619 && ev.y >= 274 + 25 * k && ev.y <= 291 + 25 * k;
}

void highlight_only(short k) {
  Fenster4(k == 0, k == 1, k == 2, k == 3, k == 4, k == 5);
}

void mouse_action(Beschreibung& b, MenuState& s, short k) {
  highlight_only(k);
  switch (k) {
    case 0:
      Abfrage1(b);
      s.position = 0;
      s.xyein = 0;
      break;
    case 1:
      Einstellung(b);
      s.position = 1;
      s.xyein = 0;
      break;
    case 2:
      Bereich(b);
      s.position = 2;
      s.xyein = 0;
      break;
    case 3:
      Berechnung(b);
      s.position = 3;
      xyLeiste(b);
      s.xyein = 1;
      break;
    case 4:
      s.position = 4;
      Hilfe();
      s.xyein = 0;
      break;
    default:
      s.ende = 1;
      s.position = 5;
      s.xyein = 0;
      break;
  }
}

void key_action(Beschreibung& b, MenuState& s, short k) {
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
      s.xyein = 1;
      return;
    case 4:
      Hilfe();
      break;
    default:
      s.ende = 1;
      break;
  }
  s.xyein = 0;
}

MenuObserver g_observer = nullptr;

}  // namespace

void set_menu_observer(MenuObserver observer) {
  g_observer = observer;
}

void notify_menu_observer(int event, const Beschreibung& b) {
  if (g_observer != nullptr) g_observer(event, b);
}

void Menue(Beschreibung& b) {
  draw_panel(b);
  MenuState s;
  Start();
  Abfrage(b);
  notify_menu_observer(kAfterQuery, b);
  MouseInit();
  s.ende = 0;
  s.xyein = 0;
  while (s.ende != 1) {
    while (kbhit() == 0 && s.ende != 1) {
      s.rtn = GetMouseEvent(&ev);
      // Each button is tested on its own, against ev as it stands.
      for (short k = 0; k < 6; ++k) {
        if (on_button(k) && ev.fsBtn == 1) {
          mouse_action(b, s, k);
          notify_menu_observer(k, b);
        }
      }
      if (s.xyein == 1) Zeigerschritt(b, s);
    }
    if (s.ende == 0) s.Taste = static_cast<short>(getch());
    SetZgrSicht(2);
    s.position = Fenster3(s.position, s.Taste);
    SetZgrSicht(1);
    for (short k = 0; k < 6; ++k) {
      if (s.position == k && s.Taste == 13) {
        key_action(b, s, k);
        notify_menu_observer(k, b);
      }
    }
  }
}

}  // namespace kd
