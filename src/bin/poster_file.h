#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bin/poster_frame.h"
#include "diagram/poster.h"
#include "picture/png_session.h"
#include "record/beschreibung.h"

namespace kd {

inline constexpr int kDefaultPosterDpi = 300;
inline constexpr int kPosterMinDpi = 10;
inline constexpr int kPosterMaxDpi = 10000;

// How a poster is drawn and written (kolvaro-replay's --poster options).
struct PosterOptions {
  int width = 0;  // the resolution W
  int dpi = kDefaultPosterDpi;
  int accuracy = 0;  // 1-4: computed at that level, whatever the record says; 0: the record's
  bool frame = false;
};

// The options that decide a poster's pixels, as the file keeps them
// (kPngPosterKeyword): "--poster W [--poster-accuracy N] [--poster-frame]".
std::string poster_note(const PosterOptions& options);
// Reads a note back; throws std::runtime_error saying what is wrong.
PosterOptions parse_poster_note(std::string_view note);

// A poster, computed on every core with a progress line on stderr for a
// long one: the diagram of the record at the options' resolution and
// accuracy, in its frame when asked. Throws std::runtime_error when the
// record holds no diagram (the start-up query was never answered) or no
// font is found for the frame.
class PosterPicture {
 public:
  PosterPicture(const Beschreibung& b, const PosterOptions& options);

  int width() const { return frame_ ? frame_->width() : diagram_.width; }
  int height() const { return frame_ ? frame_->height() : diagram_.height; }
  // Where the diagram lies in the picture.
  int diagram_left() const { return frame_ ? frame_->diagram_left() : 0; }
  int diagram_top() const { return frame_ ? frame_->diagram_top() : 0; }
  // Row y, top down: (width + 7) / 8 bytes, the leftmost pixel in the
  // highest bit, 1 the screen's red on its white.
  void bits(int y, std::uint8_t* row) const;
  // Row y as colour indexes (15 white, 4 red).
  void indexes(int y, std::uint8_t* row) const;

 private:
  bool red(int x, int y) const;

  Poster diagram_;
  std::optional<PosterFrame> frame_;
};

// Writes the poster to path as a two-colour PNG with the options' DPI,
// holding session (the script it was drawn from) and its note. Throws
// std::runtime_error as PosterPicture does, or when the file cannot be
// written (what was there stays).
picture::SessionChunk write_poster(const std::string& path, const Beschreibung& b,
                                   const PosterOptions& options, std::string_view session);

}  // namespace kd
