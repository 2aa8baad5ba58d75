/*
 * Saves the screen as a PNG named by the local time, trying numbered names until one can be
 * written. The screen is captured once, before the first try, so each try offers the same image.
 */
#include "bin/screenshot.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "hosts/script/script_size.h"
#include "os/local_time.h"
#include "os/utf8_path.h"
#include "picture/png_io.h"

namespace kd {

static_assert(kMaxPngSessionBytes == platform::kMaxScriptBytes,
              "a picture holds a session as large as a script may be");

std::filesystem::path write_screenshot(const platform::Framebuffer& fb,
                                       const std::filesystem::path& dir, std::time_t t) {
  return write_screenshot(fb, dir, t, std::string_view()).path;
}

Screenshot write_screenshot(const platform::Framebuffer& fb, const std::filesystem::path& dir,
                            std::time_t t, std::string_view session) {
  const std::tm local = platform::os::local_time(t);
  // With a four-digit year the stem has 13 + 8 + 1 + 6 = 28 characters, which fits with its NUL.
  char stem[48];
  std::strftime(stem, sizeof(stem), "kolvaro-draw-%Y%m%d-%H%M%S", &local);
  const picture::IndexedImage image = picture::capture(fb);
  // Enough for any burst of key presses within one second.
  constexpr int kMostPerSecond = 1000;
  for (int n = 1; n <= kMostPerSecond; ++n) {
    std::string name = stem;
    if (n > 1) name += "-" + std::to_string(n);
    std::filesystem::path path = dir / (name + ".png");
    // No check for a free name comes first: the write itself decides, and an empty result leads to
    // the next number.
    if (const std::optional<picture::SessionChunk> held =
            picture::write_new_png(platform::utf8_string(path), image, session)) {
      return Screenshot{path, *held};
    }
  }
  throw std::runtime_error(std::string("no free name for ") + stem + "*.png in " +
                           platform::utf8_string(dir));
}

}  // namespace kd
