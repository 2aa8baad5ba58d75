#pragma once

#include "screen/draw.h"
#include "screen/rect.h"

// The menu panel on the right of the screen: the value boxes that the
// dialogs and the zoom fill, and the six buttons.
namespace kd::panel {

// A value box: its sunken frame, the field that shows the value and the
// value's colour (blue for r and the settings, red for the y range).
struct ValueBox {
  Rect frame;
  Field field;
  short colour;
};

inline constexpr ValueBox kStart{{515, 50, 613, 64}, {{516, 51, 612, 63}, 517, 50}, 1};
inline constexpr ValueBox kEnd{{515, 90, 613, 104}, {{516, 91, 612, 103}, 517, 90}, 1};
inline constexpr ValueBox kResolution{{515, 130, 545, 144}, {{516, 131, 544, 143}, 517, 130}, 1};
inline constexpr ValueBox kAccuracy{{515, 170, 527, 184}, {{516, 171, 526, 183}, 517, 170}, 1};
inline constexpr ValueBox kUpper{{515, 210, 613, 224}, {{517, 211, 611, 222}, 517, 210}, 4};
inline constexpr ValueBox kLower{{515, 230, 613, 244}, {{517, 231, 611, 242}, 517, 230}, 4};
// The y-range dialog refills the lower bound's box one pixel further left
// and two further right than the zoom does, over the frame's right edge:
// the old program's rectangle, kept as it drew.
inline constexpr Field kLowerForBereich{{516, 231, 613, 242}, 517, 230};

// Shows a value in its box: the field white again, then the text.
inline void show_value(const ValueBox& box, const char* text) {
  draw::show_in(box.field, 15, box.colour, text);
}

// The buttons, top to bottom: "Start-Endwert:", "Auflösung:", "y-Bereich:",
// "Berechnen:", "Hilfe:", "Ende:".
inline constexpr short kButtonCount = 6;
inline constexpr short kButtonLabelCentre = 567;  // the labels are centred on this column

constexpr Rect button(int k) {
  return Rect{515, static_cast<short>(274 + 25 * k), 619, static_cast<short>(291 + 25 * k)};
}

}  // namespace kd::panel
