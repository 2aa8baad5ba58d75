#include "support/golden.h"

#include <filesystem>

#include "picture/png_io.h"

namespace kd::test {

::testing::AssertionResult matches_golden(const platform::Framebuffer& fb,
                                          const std::string& name) {
  const std::string dir = KD_GOLDEN_DIR;
  const std::string reference = dir + "/" + name + ".png";
  const std::string actual_path = dir + "/" + name + "-ACTUAL.png";
  picture::IndexedImage actual = picture::capture(fb);
  if (!std::filesystem::exists(reference)) {
    picture::write_png(actual_path, actual);
    return ::testing::AssertionFailure()
           << "no reference " << reference << "; wrote " << actual_path
           << " (look at it, then rename it to " << name << ".png)";
  }
  picture::IndexedImage expected = picture::read_png(reference);
  if (expected.width != actual.width || expected.height != actual.height) {
    picture::write_png(actual_path, actual);
    return ::testing::AssertionFailure() << reference << " has another size; wrote " << actual_path;
  }
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    if (actual.pixels[i] != expected.pixels[i]) {
      if (differing++ == 0) first = i;
    }
  }
  if (differing == 0) {
    std::filesystem::remove(actual_path);
    return ::testing::AssertionSuccess();
  }
  picture::write_png(actual_path, actual);
  const auto w = static_cast<std::size_t>(actual.width);
  return ::testing::AssertionFailure()
         << differing << " pixels differ from " << reference << ", the first at (" << first % w
         << ", " << first / w << "); wrote " << actual_path;
}

}  // namespace kd::test
