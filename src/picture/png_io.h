#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/framebuffer.h"
#include "picture/png_session.h"

namespace kd::picture {

// A screen as colour indexes, row by row.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

IndexedImage capture(const platform::Framebuffer& fb);

// Writes an 8-bit palette PNG with the 16-colour palette. What was at path is
// replaced only by a complete file, a device is written without being
// removed (os/write_file.h). Throws std::runtime_error saying why.
void write_png(const std::string& path, const IndexedImage& image);

// Like write_png, but only as a new file: false, and nothing touched, when
// path exists already (the check and the creation are one step).
bool write_new_png(const std::string& path, const IndexedImage& image);

// The two with the session that draws the picture (a script) in a compressed
// iTXt chunk of kPngSessionKeyword (png_session.h). An empty session adds
// no chunk; one over kMaxPngSessionBytes is left out (kTooLarge), the
// picture written all the same, for the caller to say so. write_new_png
// gives nullopt when path exists.
SessionChunk write_png(const std::string& path, const IndexedImage& image,
                       std::string_view session);
std::optional<SessionChunk> write_new_png(const std::string& path, const IndexedImage& image,
                                          std::string_view session);

// Reads any PNG whose colours all belong to the 16-colour palette and maps
// them back to indexes. Throws std::runtime_error naming the file on failure.
IndexedImage read_png(const std::string& path);

}  // namespace kd::picture
