// Screen PNGs: what is written reads back to the same indexes, and what
// cannot be read or written is refused with the file's name and the reason.

#include "picture/png_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kd::picture {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder named after the process. The tests of one run share that name, so the
// destructor has to empty it before the next test starts.
class PngFiles : public ::testing::Test {
 protected:
  PngFiles() : dir_(fs::temp_directory_path() / ("kd-png-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~PngFiles() override {
    // With an error code remove_all reports a failure there instead of throwing, and an exception
    // leaving a destructor would end the whole run.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  void write_bytes(const std::string& p, const std::string& bytes) const {
    // The stream is a temporary, so it is flushed and closed by the end of this statement and the
    // file is complete for the next reader.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // The message read_png or write_png threw, or "" when it did not.
  template <typename F>
  static std::string error_of(F&& f) {
    // Only a runtime_error is turned into text; an exception of another type passes through and
    // fails the test.
    try {
      f();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
  fs::path dir_;
};

// The width equals the number of indexes, so each of the three rows runs from 0 to 15 and an index
// mixed up with another shows in the comparison.
IndexedImage stripes() {
  IndexedImage img{16, 3, {}};
  for (int i = 0; i < 16 * 3; ++i) img.pixels.push_back(static_cast<std::uint8_t>(i % 16));
  return img;
}

TEST_F(PngFiles, EveryIndexReadsBackAsWritten) {
  const std::string p = path("s.png");
  write_png(p, stripes());
  const IndexedImage back = read_png(p);
  EXPECT_EQ(back.width, 16);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.pixels, stripes().pixels);
}

TEST_F(PngFiles, WhatIsNoPngIsRefusedWithItsName) {
  write_png(path("whole.png"), stripes());
  std::ifstream in(path("whole.png"), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), {});
  // A PNG ends in a 12-byte IEND chunk, so 16 bytes less also takes the 4-byte checksum of the
  // chunk before it.
  write_bytes(path("cut.png"), whole.substr(0, whole.size() - 16));  // in the pixels
  write_bytes(path("half.png"), whole.substr(0, whole.size() / 2));  // in the header
  write_bytes(path("text.png"), "not a picture\n");
  write_bytes(path("empty.png"), "");
  fs::create_directory(dir_ / "dir.png");
  for (const char* name :
       {"cut.png", "half.png", "text.png", "empty.png", "dir.png", "missing.png"}) {
    const std::string why = error_of([&] { read_png(path(name)); });
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the path. The next check wants more than the two characters of ": "
    // after it, that is, some reason.
    EXPECT_EQ(why.rfind(path(name) + ": ", 0), 0u) << name << ": " << why;
    EXPECT_GT(why.size(), path(name).size() + 2) << name;
  }
  EXPECT_NE(error_of([&] { read_png(path("cut.png")); }).find("not a readable PNG"),
            std::string::npos);
}

TEST_F(PngFiles, AnImageWithoutPixelsOrAPlaceIsNotWritten) {
  IndexedImage none;
  // 16 by 3 needs 48 pixels and only 10 are there.
  IndexedImage short_of_pixels{16, 3, std::vector<std::uint8_t>(10)};
  EXPECT_NE(error_of([&] { write_png(path("none.png"), none); }).find("image has no pixels"),
            std::string::npos);
  EXPECT_NE(error_of([&] { write_new_png(path("short.png"), short_of_pixels); }), "");
  // A refused image must not leave an empty or partial file behind, whichever of the two writers
  // was called.
  EXPECT_FALSE(fs::exists(path("none.png")));
  EXPECT_FALSE(fs::exists(path("short.png")));
  const std::string nowhere = path("no-such-folder/x.png");
  EXPECT_EQ(error_of([&] { write_png(nowhere, stripes()); }).rfind(nowhere + ": ", 0), 0u);
  EXPECT_EQ(error_of([&] { write_new_png(nowhere, stripes()); }).rfind(nowhere + ": ", 0), 0u);
}

}  // namespace
}  // namespace kd::picture
