/*
 * Turns a record into a two-colour poster PNG and keeps drawing options beside it as a short text
 * note. write_poster builds a PosterPicture, which computes the whole diagram up front, then gives
 * the PNG writer a callback that fills one row at a time from it. parse_poster_note reads back the
 * words poster_note writes, so the two must change together.
 */
#include "bin/poster_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bin/progress.h"
#include "os/program_name.h"
#include "picture/poster_png.h"
#include "record/seed_steps.h"

namespace kd {

namespace {

// A whole number of the note, or nullopt.
std::optional<int> number(std::string_view w, int lo, int hi) {
  // At most six digits keep v below 1000000, so the int cannot overflow. The empty word that
  // stands for a missing value is refused here too.
  if (w.empty() || w.size() > 6) return std::nullopt;
  int v = 0;
  for (char c : w) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace

std::string poster_note(const PosterOptions& options) {
  std::string note = "--poster " + std::to_string(options.width);
  // Accuracy 0 is left out because the reader accepts only 1 to kLevels; a note without the word
  // leaves the field at 0.
  if (options.accuracy != 0) note += " --poster-accuracy " + std::to_string(options.accuracy);
  if (options.frame) note += " --poster-frame";
  return note;
}

PosterOptions parse_poster_note(std::string_view note) {
  std::vector<std::string_view> words;
  while (!note.empty()) {
    const std::size_t space = note.find(' ');
    const std::string_view w = note.substr(0, space);
    if (!w.empty()) words.push_back(w);
    // The last word needs its own case: npos + 1 wraps to 0, and substr(0) would give the same
    // note again without end.
    note = space == std::string_view::npos ? std::string_view() : note.substr(space + 1);
  }
  PosterOptions options;
  const auto bad = [](const std::string& why) {
    throw std::runtime_error(std::string("the '") + kPngPosterKeyword +
                             "' chunk is damaged: " + why);
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view w = words[i];
    const std::string_view next = i + 1 < words.size() ? words[i + 1] : std::string_view();
    if (w == "--poster" || w == "--poster-accuracy") {
      const bool is_width = w == "--poster";
      const std::optional<int> v =
          is_width ? number(next, kPosterMinWidth, kPosterMaxWidth) : number(next, 1, kLevels);
      if (!v) bad(std::string(w) + " without a sound value");
      (is_width ? options.width : options.accuracy) = *v;
      // Steps over the value just read, which would otherwise be refused as an unknown word.
      ++i;
    } else if (w == "--poster-frame") {
      options.frame = true;
    } else {
      bad("an unknown word '" + std::string(w.substr(0, 40)) + "'");
    }
  }
  if (options.width == 0) bad("no --poster width");
  return options;
}

PosterPicture::PosterPicture(const Beschreibung& record, const PosterOptions& options) {
  if (!is_seed_step(record.gen)) {
    throw std::runtime_error("no diagram to draw: the program never had its values");
  }
  // The override goes into a copy, in all three fields that hold the accuracy, so the caller's
  // record stays as it was.
  Beschreibung b = record;
  if (options.accuracy != 0) {
    b.gen = seed_step(options.accuracy);
    b.ZGenauigkeit = static_cast<std::int16_t>(options.accuracy);
    std::snprintf(b.Genauigkeit, sizeof b.Genauigkeit, "%d", options.accuracy);
  }
  {
    Progress progress(stderr, std::string(platform::program_name()) + ": poster");
    diagram_ =
        compute_poster(b, options.width, default_diagram_options(),
                       [&](std::size_t done, std::size_t total) { progress.update(done, total); });
    progress.finish();
  }
  // Built after the diagram, whose size it is laid out around, and from b, so that the caption
  // names the accuracy really computed.
  if (options.frame) frame_.emplace(b, diagram_.width, diagram_.height, options.dpi);
}

bool PosterPicture::red(int x, int y) const {
  if (!frame_) return diagram_.point(x, y);
  const int dx = x - frame_->diagram_left();
  const int dy = y - frame_->diagram_top();
  if (dx >= 0 && dx < diagram_.width && dy >= 0 && dy < diagram_.height) {
    return diagram_.point(dx, dy);
  }
  return frame_->ink(x, y);
}

void PosterPicture::bits(int y, std::uint8_t* row) const {
  const int w = width();
  // The loop only sets bits, so the row must start at zero. With w = 10 the row takes 2 bytes, and
  // x = 9 sets 0x40 in the second.
  std::fill(row, row + (w + 7) / 8, std::uint8_t{0});
  for (int x = 0; x < w; ++x) {
    if (red(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  }
}

void PosterPicture::indexes(int y, std::uint8_t* row) const {
  const int w = width();
  for (int x = 0; x < w; ++x) row[x] = red(x, y) ? 4 : 15;
}

picture::SessionChunk write_poster(const std::string& path, const Beschreibung& b,
                                   const PosterOptions& options, std::string_view session) {
  const PosterPicture poster(b, options);
  const std::string note = poster_note(options);
  return picture::write_two_colour_png(
      path, poster.width(), poster.height(),
      [&](int y, std::uint8_t* bits) { poster.bits(y, bits); },
      picture::PosterNotes{options.dpi, session, note});
}

}  // namespace kd
