#include "bin/poster_frame.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "machine/machine.h"
#include "record/seed_steps.h"
#include "screen/font_options.h"

namespace kd {

namespace {

// A text field of the record, which may fill its array without a NUL.
std::string field(const char (&text)[80]) {
  return std::string(text, strnlen(text, sizeof text));
}

// The level of a record's seed step (one of the four: it has a diagram).
int level_of(float gen) {
  int level = 1;
  while (level < kLevels && seed_step(level) != gen) ++level;
  return level;
}

// The fonts, registered for the frame's texts and let go afterwards, on a
// machine of their own.
struct FontScope {
  platform::Machine machine;
  platform::MachineScope scope{machine};
  FontScope() {
    gfx::setvideomode(gfx::kVres16Color);
    gfx::registerfonts("*.FON");
  }
  ~FontScope() {
    gfx::unregisterfonts();
    gfx::setvideomode(gfx::kDefaultMode);
  }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;
};

}  // namespace

PosterFrame::Label PosterFrame::render(const std::string& text) const {
  platform::Machine& m = platform::machine();
  m.fb.clear(0);
  gfx::setcolor(15);
  gfx::moveto(0, 0);
  gfx::outgtext(text.c_str());
  Label label;
  label.w = std::min<int>(gfx::getgtextextent(text.c_str()), platform::kScreenWidth);
  label.h = std::min(gfx::current_face()->pix_height, platform::kScreenHeight);
  label.ink.resize(static_cast<std::size_t>(label.w) * label.h);
  for (int y = 0; y < label.h; ++y) {
    for (int x = 0; x < label.w; ++x) {
      label.ink[static_cast<std::size_t>(y) * label.w + x] = m.fb.get(x, y) != 0 ? 1 : 0;
    }
  }
  return label;
}

PosterFrame::PosterFrame(const Beschreibung& b, int diagram_width, int diagram_height, int dpi) {
  const FontScope fonts;
  if (gfx::registered_face_count() == 0 || gfx::setfont(kFontStandard.c_str()) != 0) {
    throw std::runtime_error("no font for the poster's frame: put HELV.FON beside the program");
  }
  const std::string start = field(b.Startwert), end = field(b.Endwert);
  caption_ = "r from " + start + " to " + end + ", accuracy " + std::to_string(level_of(b.gen)) +
             " - Kolvaro-Draw " + KD_VERSION;
  Label x_top = render("x = " + field(b.yoben));
  Label x_bottom = render("x = " + field(b.yunten));
  Label r_start = render("r = " + start);
  Label r_end = render("r = " + end);
  Label caption = render(caption_);
  // About 10 points: dpi * 10 / 72 pixels for the font's height.
  const int font_height = std::max(1, caption.h);
  scale_ = std::max(1, (dpi * 10 / 72 + font_height / 2) / font_height);
  const int line = font_height * scale_;
  line_ = line;
  const int margin = line;
  const int gap = std::max(1, line / 2);
  const auto wide = [&](const Label& l) { return l.w * scale_; };

  left_ = margin + std::max(wide(x_top), wide(x_bottom)) + gap;
  top_ = margin;
  const int right = left_ + diagram_width;  // one past the diagram
  // The x range beside the diagram's left corners, the lower one below the
  // upper one beside a diagram lower than both.
  x_top.x = left_ - gap - wide(x_top);
  x_top.y = top_;
  x_bottom.x = left_ - gap - wide(x_bottom);
  x_bottom.y = std::max(top_ + diagram_height - line, top_ + line);
  const int below = std::max(top_ + diagram_height, x_bottom.y + line) + gap;
  // The r range under its lower corners; the end moves right of the start
  // on a poster too narrow for both.
  r_start.x = left_;
  r_start.y = below;
  r_end.x = std::max(right - wide(r_end), left_ + wide(r_start) + line);
  r_end.y = below;
  caption.x = left_;
  caption.y = below + line + gap;
  width_ = std::max({right, r_end.x + wide(r_end), caption.x + wide(caption)}) + margin;
  height_ = caption.y + line + margin;
  labels_ = {std::move(x_top), std::move(x_bottom), std::move(r_start), std::move(r_end),
             std::move(caption)};
}

bool PosterFrame::ink(int x, int y) const {
  for (const Label& l : labels_) {
    const int lx = x - l.x, ly = y - l.y;
    if (lx < 0 || ly < 0 || lx >= l.w * scale_ || ly >= l.h * scale_) continue;
    if (l.ink[static_cast<std::size_t>(ly / scale_) * l.w + lx / scale_] != 0) return true;
  }
  return false;
}

}  // namespace kd
