#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/beschreibung.h"

namespace kd {

// The frame of a poster for print: a white margin around the exact
// diagram, the r range at its lower corners, the x range at its left ones,
// and under it a one-line caption (start, end, accuracy, the program and
// its version). The text is the program's own bitmap font, each of its
// pixels a square of whole pixels, about 10 points high at dpi.
class PosterFrame {
 public:
  // Throws std::runtime_error when no font is found.
  PosterFrame(const Beschreibung& b, int diagram_width, int diagram_height, int dpi);

  int width() const { return width_; }
  int height() const { return height_; }
  int diagram_left() const { return left_; }
  int diagram_top() const { return top_; }
  // Is (x, y), outside the diagram, a pixel of text?
  bool ink(int x, int y) const;
  // The height of a line of its text, in pixels.
  int text_height() const { return line_; }
  // The caption, for tests and messages.
  const std::string& caption() const { return caption_; }

 private:
  // A text in the font at its own size, placed in the frame.
  struct Label {
    int x = 0, y = 0;  // upper-left corner in the frame
    int w = 0, h = 0;  // in font pixels
    std::vector<std::uint8_t> ink;
  };
  Label render(const std::string& text) const;

  int scale_ = 1;
  int line_ = 0;
  int width_ = 0, height_ = 0, left_ = 0, top_ = 0;
  std::string caption_;
  std::vector<Label> labels_;
};

}  // namespace kd
