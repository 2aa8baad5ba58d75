/*
 * Draws a framed box with the program's title and contact lines, holds it until getch returns,
 * then paints its area in colour 0; what was there before is not restored.
 */
#include "screen/start.h"

#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "input/keyboard.h"
#include "screen/contact.h"
#include "screen/fenster.h"
#include "screen/font_options.h"
#include "text/cp437.h"

namespace kd {

using namespace gfx;

void Start() {
  static constexpr DosText kTitle = dos("Kolvaro-Draw 1.0");
  static constexpr DosText kEmail = dos("Email-Adresse:");
  static constexpr DosText kHomepage = dos("Homepage:");
  setcolor(7);
  rectangle(kGFillInterior, 120, 140, 400, 340);
  Fenster1(120, 140, 400, 340);
  setcolor(6);
  setfont(kFontTitle.c_str());
  // Measured after the title font is set, since the width depends on it. 260 is midway between 120
  // and 400: a title 200 wide starts at 160.
  short gr = getgtextextent(kTitle.c_str());
  moveto(static_cast<short>(260 - gr / 2), 160);
  outgtext(kTitle.c_str());
  setfont(kFontStandard.c_str());
  setcolor(1);
  moveto(150, 200);
  outgtext(kEmail.c_str());
  setcolor(0);
  moveto(150, 215);
  outgtext(kContactEmail);
  moveto(150, 235);
  setcolor(1);
  outgtext(kHomepage.c_str());
  setcolor(0);
  moveto(150, 250);
  outgtext(kContactHomepage);
  setfont(kFontStandard.c_str());
  getch();
  setcolor(0);
  rectangle(kGFillInterior, 120, 140, 400, 340);
}

}  // namespace kd
