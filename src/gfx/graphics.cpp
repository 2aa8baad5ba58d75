/*
 * Implements video modes, the drawing pen and basic shapes on the emulated machine. All functions
 * work on the one platform::machine(): setcolor and moveto change its pen, which the drawing calls
 * then use, and lineto leaves the pen at its end point so that calls can be chained. setvideomode
 * resets the pen, so colour and position have to be set after it.
 */
#include "gfx/graphics.h"

#include <algorithm>
#include <cstdlib>

#include "machine/machine.h"

namespace kd::gfx {

namespace {

struct ModeInfo {
  short mode, xpixels, ypixels, textcols, textrows, colours;
};

// The modes this machine's adapter offers. 720 x 348 monochrome graphics
// (mode 8) needs a card we do not emulate.
constexpr ModeInfo kModes[] = {
    {3, 0, 0, 80, 25, 16},
    {7, 0, 0, 80, 25, 1},
    {18, 640, 480, 80, 30, 16},
};

const ModeInfo* find_mode(int mode) {
  for (const ModeInfo& m : kModes) {
    if (m.mode == mode) return &m;
  }
  return nullptr;
}

}  // namespace

short setvideomode(short mode) {
  platform::Machine& m = platform::machine();
  int wanted = mode == kDefaultMode ? m.video.mode_at_start : mode;
  const ModeInfo* info = find_mode(wanted);
  // An unknown mode returns 0 before anything has been changed.
  if (info == nullptr) return 0;
  m.video.mode = info->mode;
  // A graphics mode starts on a black screen. Text modes have video memory
  // of their own, which we do not emulate: the last picture stays readable.
  if (info->xpixels != 0) {
    m.fb.clear(0);
    m.texts.fill(0, 0, platform::kScreenWidth - 1, platform::kScreenHeight - 1);
  }
  m.pen = platform::Pen{};
  // Starts with the mode's highest colour: 15 in mode 18, 0 in mode 7.
  m.pen.colour = info->colours - 1;
  return info->textrows;
}

videoconfig* getvideoconfig(videoconfig* config) {
  const ModeInfo* info = find_mode(platform::machine().video.mode);
  *config = videoconfig{};
  // For a mode missing from the table the caller gets a config of zeros.
  if (info != nullptr) {
    config->numxpixels = info->xpixels;
    config->numypixels = info->ypixels;
    config->numtextcols = info->textcols;
    config->numtextrows = info->textrows;
    config->numcolors = info->colours;
    config->bitsperpixel = info->xpixels != 0 ? 4 : 0;
    config->numvideopages = 1;
    config->mode = info->mode;
  }
  return config;
}

short setcolor(short colour) {
  platform::Pen& pen = platform::machine().pen;
  short previous = static_cast<short>(pen.colour);
  // Only the low four bits count, so 17 selects colour 1.
  pen.colour = colour & 0x0F;
  return previous;
}

short getcolor() {
  return static_cast<short>(platform::machine().pen.colour);
}

void moveto(short x, short y) {
  platform::Pen& pen = platform::machine().pen;
  pen.x = x;
  pen.y = y;
}

short lineto(short x, short y) {
  platform::Machine& m = platform::machine();
  // Bresenham over the full line, both ends included; the framebuffer clips.
  int x0 = m.pen.x, y0 = m.pen.y;
  const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
  const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  // dy is negative, so err balances both axes. From (0,0) to (4,2) it starts at 2 and the pixels
  // are (0,0), (1,1), (2,1), (3,2), (4,2).
  int err = dx + dy;
  const auto colour = static_cast<std::uint8_t>(m.pen.colour);
  while (true) {
    m.fb.set(x0, y0, colour);
    if (x0 == x && y0 == y) break;
    // Fixed before both tests, so one pass can step in x and y together for a diagonal move.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  m.pen.x = x;
  m.pen.y = y;
  return 1;
}

short rectangle(short control, short x1, short y1, short x2, short y2) {
  platform::Machine& m = platform::machine();
  // Corners may come in any order.
  const long left = std::min(x1, x2), right = std::max(x1, x2);
  const long top = std::min(y1, y2), bottom = std::max(y1, y2);
  const auto colour = static_cast<std::uint8_t>(m.pen.colour);
  if (control == kGFillInterior) {
    m.fb.fill_rect(left, right, top, bottom, colour);
    m.texts.fill(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                 static_cast<int>(bottom));
    return 1;
  }
  if (control != kGBorder) return 0;
  m.fb.fill_row(left, right, top, colour);
  m.fb.fill_row(left, right, bottom, colour);
  // Limits the loop to rows on the screen.
  const long first = std::max(top, 0L);
  const long last = std::min(bottom, static_cast<long>(platform::kScreenHeight - 1));
  for (long y = first; y <= last; ++y) {
    m.fb.set(left, y, colour);
    m.fb.set(right, y, colour);
  }
  return 1;
}

short setpixel(short x, short y) {
  platform::Machine& m = platform::machine();
  // Outside the screen nothing is read or written, and -1 cannot be mistaken for a colour.
  if (!platform::Framebuffer::contains(x, y)) return -1;
  short previous = m.fb.get(x, y);
  m.fb.set(x, y, static_cast<std::uint8_t>(m.pen.colour));
  return previous;
}

}  // namespace kd::gfx
