/*
 * Encodes a one-bit palette PNG in memory and then puts it at the path. write_two_colour_png owns
 * the row, the output bytes and the message buffer; encode drives libpng, calling fill and writing
 * row by row, while append collects the output. The text chunks are inserted into the finished
 * bytes, and the file is replaced last.
 */
#include "picture/poster_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <vector>

#include "machine/palette.h"
#include "os/file_error.h"
#include "os/write_file.h"
#include "text/printable.h"

namespace kd::picture {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw std::runtime_error(platform::printable(path) + ": " + what);
}

constexpr std::size_t kMessageSize = 200;

// Where libpng's bytes and its error message go.
struct Sink {
  std::vector<unsigned char>* bytes;
  // Needs room for kMessageSize bytes, the bound that encode's snprintf calls use.
  char* message;
};

void append(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  bool stored = true;
  try {
    // The exception is caught here because it must not unwind through libpng's C code.
    sink->bytes->insert(sink->bytes->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    stored = false;
  }
  // Out of the handler first: the jump must not leave an exception behind.
  if (!stored) png_error(png, "out of memory");
}

// libpng reports errors by longjmp: this function holds no object with a
// destructor, so the jump skips nothing; fill must not throw.
bool encode(Sink* sink, int width, int height, const std::function<void(int, std::uint8_t*)>* fill,
            std::uint8_t* row, int dpi) {
  png_structp png = png_create_write_struct(
      PNG_LIBPNG_VER_STRING, sink->message,
      [](png_structp p, png_const_charp what) {
        auto* out = static_cast<char*>(png_get_error_ptr(p));
        std::snprintf(out, kMessageSize, "%s", what);
        png_longjmp(p, 1);
      },
      nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // No jump point is set yet, so this failure is cleaned up and reported by hand.
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(sink->message, kMessageSize, "out of memory");
    return false;
  }
  // A png_error in any call below lands here. png and info are not changed between this point and
  // such a jump, so both still hold the structs to free.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, append, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[2];
  for (int i = 0; i < 2; ++i) {
    // Bit 0 shows entry 15 and bit 1 entry 4, the paper and ink of diagram_icon.
    const platform::Rgb& c = platform::kPalette[i == 0 ? 15 : 4];
    colours[i] = png_color{c.r, c.g, c.b};
  }
  png_set_PLTE(png, info, colours, 2);
  // 300 dpi gives 300 / 0.0254 + 0.5, about 11811.5, cut to 11811 dots per metre.
  if (dpi > 0) {
    // Dots per metre, as PNG keeps them.
    const auto per_metre = static_cast<png_uint_32>(dpi / 0.0254 + 0.5);
    png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  // The same buffer serves all rows and is not cleared between them, so fill has to set every
  // byte, blank ones too.
  for (int y = 0; y < height; ++y) {
    (*fill)(y, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

SessionChunk write_two_colour_png(const std::string& path, int width, int height,
                                  const std::function<void(int, std::uint8_t*)>& fill,
                                  const PosterNotes& notes) {
  if (width <= 0 || height <= 0) fail(path, "picture has no pixels");
  // Rounds up to whole bytes: width 16 takes 2, width 17 takes 3.
  std::vector<std::uint8_t> row((static_cast<std::size_t>(width) + 7) / 8);
  std::vector<unsigned char> bytes;
  char message[kMessageSize] = "";
  Sink sink{&bytes, message};
  if (!encode(&sink, width, height, &fill, row.data(), notes.dpi)) {
    fail(path, std::string("cannot write PNG: ") + message);
  }
  // Both chunks go just before the first IDAT, so the options end up ahead of the session.
  if (!notes.options.empty())
    insert_chunk(bytes, text_chunk(kPngPosterKeyword, notes.options, false));
  const SessionChunk held = add_session(bytes, notes.session);
  try {
    platform::os::replace_file(path, bytes);
  } catch (const platform::os::FileError& e) {
    fail(path, e.what());
  }
  return held;
}

}  // namespace kd::picture
