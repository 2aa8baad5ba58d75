/*
 * Paints a fixed page of German help text in a framed box, row by row from a constant table, and
 * ends with the contact line. The table gives each line its row, font and colour, and the loop
 * passes font and colour on only when they change. The code relies on the heading font being in
 * force on entry and sets it again before returning, so the caller can draw on with it.
 */
#include "screen/hilfe.h"

#include <array>
#include <string>

#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "screen/contact.h"
#include "screen/fenster.h"
#include "screen/font_options.h"
#include "text/cp437.h"

namespace kd {

using namespace gfx;

namespace {

struct HelpLine {
  short y;
  bool body;  // body font, else the heading font
  short colour;
  DosText text;
};

// The page, line by line; several texts end in a blank on purpose.
constexpr HelpLine kHelp[] = {
    {70, false, 1, dos("Tastaturbelegung:")},
    {90, true, 0, dos("In dem Menue wählt man mit der Tabulatortaste")},
    {103, true, 0, dos("aus. Die eingegebenen Werte müssen mit der")},
    {116, true, 0, dos("Returntaste bestätigt werden. ")},
    {130, false, 1, dos("Mausunterstützung:")},
    {150, true, 0, dos("Leider wurde die Mausunterstützung erst im")},
    {163, true, 0, dos("nachhinein programmiert, deswegen werden ")},
    {176, true, 0, dos("nicht alle Funktionen mit der Maus unterstützt.")},
    {189, true, 4, dos("Zoomen:")},
    {202, true, 0, dos("Nachdem man ein Kolvaro-Diagramm ")},
    {215, true, 0, dos("erstellt hat, kann man einen Bereich vergrößern.")},
    {228, true, 0, dos("Dabei läßt man die linke Maustaste gedrückt ")},
    {241, true, 0, dos("und die neuen Start -und Endwerte werden")},
    {254, true, 0, dos("ermittelt. Nun geht man auf Berechnen.")},
    {267, false, 1, dos("Definitionsmenge:")},
    {287, true, 0, dos("Die Definitionsmenge ist von 1 bis 4. Der ")},
    {300, true, 0, dos("Wertebereich ist von größer 0 bis 1. ")},
    {313, false, 1, dos("Auflösung:")},
    {333, true, 0, dos("Die Größe des Diagramms kann zwischen ")},
    {346, true, 0, dos("100px und 500px eingestellt werten. ")},
    {359, false, 1, dos("Genauigkeit:")},
    {379, true, 0, dos("Die Genauigkeit ist in 4 Stufen eingeteilt. Dabei")},
    {392, true, 0, dos("ist zu beachten, daß bei höherer Genauigkeit ")},
    {405, true, 0, dos("die Rechenzeit ansteigt. ")},
    {417, false, 1, dos("Email:                                 Homepage:")},
};

}  // namespace

void Hilfe() {
  setcolor(7);
  rectangle(kGFillInterior, 100, 60, 420, 460);
  Fenster1(100, 60, 420, 460);
  // Font and colour change only where the page changes them; the first line
  // uses the font in force, which is always the heading font.
  bool body = false;
  // No table colour is -1, so the first line sets its own; Fenster1 has left colour 8 behind.
  // Traced: row 70 sets only colour 1, row 90 sets the body font and colour 0, rows 103 and 116
  // set nothing, and row 130 switches both back.
  short colour = -1;
  for (const HelpLine& line : kHelp) {
    if (line.body != body) {
      setfont(line.body ? kFontBody.c_str() : kFontStandard.c_str());
      body = line.body;
    }
    if (line.colour != colour) {
      setcolor(line.colour);
      colour = line.colour;
    }
    moveto(120, line.y);
    outgtext(line.text.c_str());
  }
  setfont(kFontBody.c_str());
  setcolor(0);
  const std::string contact = std::string(kContactEmail) + "  " + kContactHomepage;
  // Both contacts go out as one text under the headings of row 417, so the run of blanks there
  // decides where "Homepage:" stands over the second one.
  moveto(120, 433);
  outgtext(contact.c_str());
  setfont(kFontStandard.c_str());
}

}  // namespace kd
