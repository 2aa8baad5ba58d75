/*
 * Decodes a PNG held in memory with libpng's row-level API. read_png_rows sets up the libpng
 * structs, runs read_header, asks accept, allocates the row buffers and lets read_rows convert and
 * hand over the rows. Those buffers and the structs belong to read_png_rows, not to the helpers
 * that libpng's errors jump into, so it can free everything on each outcome before it turns a
 * failed Step into an exception.
 */
#include "picture/png_rows.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "machine/palette.h"

namespace kd::picture {

namespace {

constexpr std::size_t kMessageSize = 200;

// Where libpng reads from and where its error message goes.
struct Source {
  const std::vector<unsigned char>* file;
  // Bytes consumed so far. It stays at or below the file's size, so the subtraction in take cannot
  // wrap.
  std::size_t at;
  char message[kMessageSize];
};

void take(png_structp png, png_bytep out, png_size_t size) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  // png_error does not return, so the copy below runs only when enough bytes are left.
  if (source->file->size() - source->at < size) png_error(png, "the file is cut short");
  std::memcpy(out, source->file->data() + source->at, size);
  source->at += size;
}

// An index of the palette, or -1.
int index_of(const std::uint8_t* rgb) {
  for (int c = 0; c < 16; ++c) {
    const platform::Rgb& p = platform::kPalette[static_cast<std::size_t>(c)];
    if (p.r == rgb[0] && p.g == rgb[1] && p.b == rgb[2]) return c;
  }
  return -1;
}

// What one pass of decode did.
enum class Step { kDone, kRefused, kFailed, kForeign };

// libpng reports errors by longjmp: these functions hold no object with a
// destructor, so the jump skips nothing; the callbacks must not throw. The
// first reads the header, the second the rows into the caller's buffers.
Step read_header(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
  // Returns 0 when set; a later png_error in this function comes back here with 1, the message
  // already filled in.
  if (setjmp(png_jmpbuf(png)) != 0) return Step::kFailed;
  png_read_info(png, info);
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_error(png, "an interlaced PNG (only one read a row at a time is compared)");
  }
  // Every kind of PNG as 8-bit RGB.
  png_set_expand(png);
  // Keeps the high byte of 16-bit samples: 0x80FF becomes 0x80.
  png_set_strip_16(png);
  // Alpha is dropped, not blended, so a transparent pixel counts with its stored colour.
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  // Makes libpng apply the conversions above to its info, so the row size checked below is that of
  // the converted rows.
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  // The caller's row buffer is sized as width * 3, so a longer row would overrun it.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(*width) * 3) {
    png_error(png, "an unexpected row layout");
  }
  return Step::kDone;
}

Step read_rows(png_structp png, int width, int height, std::uint8_t* rgb, std::uint8_t* indexes,
               const std::function<bool(int, const std::uint8_t*)>* row) {
  // Set anew, because the jump point of read_header ended when that function returned.
  if (setjmp(png_jmpbuf(png)) != 0) return Step::kFailed;
  for (int y = 0; y < height; ++y) {
    png_read_row(png, rgb, nullptr);
    for (int x = 0; x < width; ++x) {
      const int c = index_of(rgb + 3 * x);
      if (c < 0) {
        // Written directly instead of through png_error, so that kForeign is thrown without the
        // "not a readable PNG" prefix.
        std::snprintf(static_cast<Source*>(png_get_io_ptr(png))->message, kMessageSize,
                      "pixel (%d, %d) has a colour outside the 16-colour palette", x, y);
        return Step::kForeign;
      }
      indexes[x] = static_cast<std::uint8_t>(c);
    }
    // Stopping early is no error: read_png_rows still returns true.
    if (!(*row)(y, indexes)) return Step::kRefused;
  }
  return Step::kDone;
}

}  // namespace

bool read_png_rows(const std::vector<unsigned char>& file,
                   const std::function<bool(int, int)>& accept,
                   const std::function<bool(int, const std::uint8_t*)>& row) {
  Source source{&file, 0, ""};
  png_structp png = png_create_read_struct(
      PNG_LIBPNG_VER_STRING, source.message,
      [](png_structp p, png_const_charp what) {
        auto* out = static_cast<char*>(png_get_error_ptr(p));
        std::snprintf(out, kMessageSize, "%s", what);
        // An error handler must not return to libpng; this goes to the latest setjmp.
        png_longjmp(p, 1);
      },
      nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::runtime_error("out of memory reading a PNG");
  }
  png_set_read_fn(png, &source, take);
  png_uint_32 width = 0, height = 0;
  Step step = read_header(png, info, &width, &height);
  bool accepted = false;
  if (step == Step::kDone && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF) {
    accepted = accept(static_cast<int>(width), static_cast<int>(height));
  }
  if (accepted) {
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> indexes;
    // The structs have no destructor to free them, so a failed allocation has to do it before
    // passing the exception on.
    try {
      rgb.resize(static_cast<std::size_t>(width) * 3);
      indexes.resize(width);
    } catch (...) {
      png_destroy_read_struct(&png, &info, nullptr);
      throw;
    }
    step = read_rows(png, static_cast<int>(width), static_cast<int>(height), rgb.data(),
                     indexes.data(), &row);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  // The message lives in source, not in the libpng structs, so it is still there after they are
  // destroyed.
  if (step == Step::kForeign) throw std::runtime_error(source.message);
  if (step == Step::kFailed)
    throw std::runtime_error(std::string("not a readable PNG: ") + source.message);
  return accepted;
}

}  // namespace kd::picture
