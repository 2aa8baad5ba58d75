#pragma once

#include <cstdint>

// The graphics library the program draws through, over the emulated screen.
// Names and arguments are the old library's; coordinates may lie anywhere,
// pixels off the screen are clipped.
namespace kd::gfx {

inline constexpr short kGBorder = 2;
inline constexpr short kGFillInterior = 3;
inline constexpr short kDefaultMode = -1;
inline constexpr short kVres16Color = 18;

struct videoconfig {
  short numxpixels = 0;  // 0 in text modes
  short numypixels = 0;
  short numtextcols = 0;
  short numtextrows = 0;
  short numcolors = 0;
  short bitsperpixel = 0;
  short numvideopages = 0;
  short mode = 0;
  short adapter = 0;
  short monitor = 0;
  short memory = 0;
};

// Switches mode: 18 is 640 x 480 in 16 colours, -1 the mode found at start,
// 3 and 7 text modes. Returns the number of text rows, 0 when the mode is not
// available (then nothing changes).
short setvideomode(short mode);
videoconfig* getvideoconfig(videoconfig* config);

short setcolor(short colour);
short getcolor();
void moveto(short x, short y);
short lineto(short x, short y);
short rectangle(short control, short x1, short y1, short x2, short y2);
short setpixel(short x, short y);

}  // namespace kd::gfx
