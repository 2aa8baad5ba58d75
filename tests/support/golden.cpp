/*
 * Compares a captured screen with a case's stored PNG and turns the outcome into a GoogleTest
 * result. The comparison yields a text in which empty means equal, and matches_golden chooses from
 * it whether to pass, renew the reference or save the actual screen for a look.
 */
#include "support/golden.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "picture/png_io.h"

namespace kd::test {

namespace {

// Only the exact value "1" switches updating on; "0" or "yes" leaves it off.
bool updating() {
  const char* v = std::getenv("KD_UPDATE_GOLDEN");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

// Empty when the screen equals the reference, else what differs.
std::string difference(const std::string& reference, const picture::IndexedImage& actual) {
  if (!std::filesystem::exists(reference)) return "no reference " + reference;
  picture::IndexedImage expected = picture::read_png(reference);
  // Sizes must agree before the loop, which indexes both pixel arrays by the length of the actual
  // one.
  if (expected.width != actual.width || expected.height != actual.height) {
    return reference + " has another size";
  }
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    if (actual.pixels[i] != expected.pixels[i]) {
      if (differing++ == 0) first = i;
    }
  }
  if (differing == 0) return "";
  const auto w = static_cast<std::size_t>(actual.width);
  std::ostringstream out;
  // Pixels lie row by row: at width 640, index 1290 is the point (10, 2).
  out << differing << " pixels differ from " << reference << ", the first at (" << first % w << ", "
      << first / w << ")";
  return out.str();
}

}  // namespace

std::string golden_case_dir(const std::string& name) {
  return std::string(KD_GOLDEN_DIR) + "/" + name;
}

::testing::AssertionResult matches_golden(const platform::Framebuffer& fb,
                                          const std::string& name) {
  const std::string dir = golden_case_dir(name);
  const std::string reference = dir + "/screen.png";
  const std::string actual_path = dir + "/screen-ACTUAL.png";
  const picture::IndexedImage actual = picture::capture(fb);
  const std::string differs = difference(reference, actual);
  if (differs.empty()) {
    // Clears the picture of an earlier failure; removing a file that is not there is no error.
    std::filesystem::remove(actual_path);
    return ::testing::AssertionSuccess();
  }
  if (updating()) {
    // An equal screen is left alone above, so the switch rewrites only what changed.
    std::filesystem::create_directories(dir);
    picture::write_png(reference, actual);
    std::filesystem::remove(actual_path);
    std::printf("KD_UPDATE_GOLDEN=1: %s; wrote the new reference %s\n", differs.c_str(),
                reference.c_str());
    return ::testing::AssertionSuccess();
  }
  // A new case may have no folder yet.
  std::filesystem::create_directories(dir);
  picture::write_png(actual_path, actual);
  return ::testing::AssertionFailure()
         << differs << "; wrote " << actual_path
         << " (look at it; KD_UPDATE_GOLDEN=1 makes it the reference)";
}

}  // namespace kd::test
