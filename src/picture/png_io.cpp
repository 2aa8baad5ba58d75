/*
 * Converts between palette-index images and PNG files with libpng. Writing encodes to memory, adds
 * the session chunk and only then touches the path, so a failed encoding leaves the path as it
 * was. Reading loads the whole file, decodes it to RGB and looks each pixel up in the palette.
 * File and libpng errors both leave through fail, which puts the path in front of the reason.
 */
#include "picture/png_io.h"

#include <png.h>

#include <stdexcept>

#include "machine/palette.h"
#include "os/file_error.h"
#include "os/read_file.h"
#include "os/write_file.h"
#include "text/printable.h"

namespace kd::picture {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw std::runtime_error(platform::printable(path) + ": " + what);
}

}  // namespace

IndexedImage capture(const platform::Framebuffer& fb) {
  IndexedImage img;
  img.width = platform::kScreenWidth;
  img.height = platform::kScreenHeight;
  // Copies the pixels, so the image keeps its content when the framebuffer changes later.
  img.pixels.assign(fb.data(), fb.data() + static_cast<std::size_t>(img.width) * img.height);
  return img;
}

namespace {

// libpng's simplified API: no setjmp, so no C++ object is ever skipped over.
// The file is encoded in memory and written in one step by the OS functions.
std::vector<unsigned char> encode_png(const std::string& path, const IndexedImage& image) {
  // libpng gets a bare pointer and reads width x height bytes from it, so a shorter vector would
  // be read past its end.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    fail(path, "image has no pixels");
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB_COLORMAP;
  png.colormap_entries = 16;
  std::uint8_t colours[16 * 3];
  for (std::size_t i = 0; i < 16; ++i) {
    colours[i * 3] = platform::kPalette[i].r;
    colours[i * 3 + 1] = platform::kPalette[i].g;
    colours[i * 3 + 2] = platform::kPalette[i].b;
  }
  // This is an upper bound for the encoded size, so one call is enough; size comes back as the
  // real length and the resize below cuts the rest off.
  std::vector<unsigned char> bytes(PNG_IMAGE_PNG_SIZE_MAX(png));
  png_alloc_size_t size = bytes.size();
  if (png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), image.width,
                                colours) == 0) {
    std::string why = png.message;
    // fail throws, so libpng's memory has to be released before it.
    png_image_free(&png);
    fail(path, "cannot write PNG: " + why);
  }
  bytes.resize(size);
  return bytes;
}

// PNGs of the screen are a few KiB; nothing this big is one of ours.
constexpr std::size_t kMaxPngFileBytes = std::size_t{64} << 20;

}  // namespace

void write_png(const std::string& path, const IndexedImage& image) {
  // An empty session adds no chunk, so the returned value could only be kNone and is dropped.
  write_png(path, image, std::string_view());
}

bool write_new_png(const std::string& path, const IndexedImage& image) {
  // An empty optional means that path existed; kNone is still a value and counts as written.
  return write_new_png(path, image, std::string_view()).has_value();
}

SessionChunk write_png(const std::string& path, const IndexedImage& image,
                       std::string_view session) {
  std::vector<unsigned char> bytes = encode_png(path, image);
  // Has to come before the file is written, since the bytes go out in one step.
  const SessionChunk held = add_session(bytes, session);
  try {
    platform::os::replace_file(path, bytes);
  } catch (const platform::os::FileError& e) {
    fail(path, e.what());
  }
  return held;
}

std::optional<SessionChunk> write_new_png(const std::string& path, const IndexedImage& image,
                                          std::string_view session) {
  std::vector<unsigned char> bytes = encode_png(path, image);
  const SessionChunk held = add_session(bytes, session);
  try {
    if (!platform::os::write_new_file(path, bytes)) return std::nullopt;
  } catch (const platform::os::FileError& e) {
    fail(path, e.what());
  }
  return held;
}

IndexedImage read_png(const std::string& path) {
  std::vector<unsigned char> file;
  try {
    file = platform::os::read_regular_file(path, kMaxPngFileBytes);
  } catch (const platform::os::FileError& e) {
    fail(path, e.what());
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, file.data(), file.size()) == 0) {
    std::string why = png.message;
    png_image_free(&png);
    fail(path, "not a readable PNG: " + why);
  }
  // Chosen between the two read calls, this makes libpng convert any kind of PNG to three bytes a
  // pixel. With no background passed below, transparent pixels are blended onto the buffer's
  // content, which starts as zeros.
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) {
    std::string why = png.message;
    png_image_free(&png);
    fail(path, "not a readable PNG: " + why);
  }
  IndexedImage img;
  img.width = static_cast<int>(png.width);
  img.height = static_cast<int>(png.height);
  img.pixels.resize(static_cast<std::size_t>(img.width) * img.height);
  for (std::size_t i = 0; i < img.pixels.size(); ++i) {
    // Pixels are packed without row padding: pixel 2 starts at byte 6.
    const std::uint8_t* p = &rgb[i * 3];
    int found = -1;
    // The test on found stops the search at the first match, so of two equal entries the lower
    // index would win.
    for (std::size_t c = 0; c < 16 && found < 0; ++c) {
      const platform::Rgb& pal = platform::kPalette[c];
      if (pal.r == p[0] && pal.g == p[1] && pal.b == p[2]) found = static_cast<int>(c);
    }
    // Matching is exact: one pixel that is off by 1 in one channel refuses the whole file.
    if (found < 0) fail(path, "a colour outside the 16-colour palette");
    img.pixels[i] = static_cast<std::uint8_t>(found);
  }
  return img;
}

}  // namespace kd::picture
