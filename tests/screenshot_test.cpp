// Screenshots are new files: numbered within a second, never overwriting.

#include "bin/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "picture/png_io.h"

namespace kd {
namespace {

namespace fs = std::filesystem;

// Writes screenshots into a temporary folder and reads them back to check names, pixels and the
// session stored with them. The fixture empties the folder before and after each test and supplies
// one framebuffer and one fixed time, so repeated writes in a test compete for the same file name.
class ScreenshotTest : public ::testing::Test {
 protected:
  ScreenshotTest() {
    dir_ = fs::temp_directory_path() / ("kd-screenshot-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~ScreenshotTest() override { fs::remove_all(dir_); }

  fs::path dir_;
  platform::Framebuffer fb_;
  // 2026-12-22 05:30:58 UTC, named in local time.
  const std::time_t t_ = 1797917458;
};

TEST_F(ScreenshotTest, PressesWithinOneSecondGiveNumberedFiles) {
  fs::path first = write_screenshot(fb_, dir_, t_);
  fb_.clear(4);
  fs::path second = write_screenshot(fb_, dir_, t_);
  fs::path third = write_screenshot(fb_, dir_, t_);
  // Dropping four characters removes ".png", so "name.png" is followed by "name-2.png": the count
  // starts at 2.
  EXPECT_EQ(second.string(), first.string().substr(0, first.string().size() - 4) + "-2.png");
  EXPECT_EQ(third.string(), first.string().substr(0, first.string().size() - 4) + "-3.png");
  // The first still holds the first picture.
  EXPECT_EQ(picture::read_png(first.string()).pixels[0], 0);
  EXPECT_EQ(picture::read_png(second.string()).pixels[0], 4);
}

TEST_F(ScreenshotTest, AnExistingFileIsNeverTouched) {
  fs::path first = write_screenshot(fb_, dir_, t_);
  // The first write serves to learn the name this time gives; a foreign file then takes that name.
  fs::remove(first);
  { std::ofstream(first) << "mine"; }
  fs::path written = write_screenshot(fb_, dir_, t_);
  EXPECT_NE(written, first);
  std::stringstream kept;
  kept << std::ifstream(first).rdbuf();
  EXPECT_EQ(kept.str(), "mine");
}

TEST_F(ScreenshotTest, TheScreenshotHoldsItsSession) {
  fb_.clear(4);
  const Screenshot shot = write_screenshot(fb_, dir_, t_, "key Return\nclick 567 357\n");
  EXPECT_EQ(shot.session, picture::SessionChunk::kHeld);
  EXPECT_EQ(read_png_session(shot.path), "key Return\nclick 567 357\n");
  EXPECT_EQ(picture::read_png(shot.path.string()).pixels[0], 4);
  // Beside it, numbered, one without a session.
  const Screenshot plain = write_screenshot(fb_, dir_, t_, "");
  EXPECT_EQ(plain.session, picture::SessionChunk::kNone);
  EXPECT_NE(plain.path, shot.path);
  // An empty session is left out of the file, so reading gives no value rather than an empty text.
  EXPECT_EQ(read_png_session(plain.path), std::nullopt);
}

TEST_F(ScreenshotTest, AFolderThatCannotTakeOneSaysWhy) {
  try {
    write_screenshot(fb_, dir_ / "missing", t_);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot create"), std::string::npos) << e.what();
  }
  // The failed write must leave neither the missing folder nor a partial file behind.
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace kd
