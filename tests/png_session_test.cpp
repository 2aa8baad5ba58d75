// The session a picture carries: written by the screen's PNG writers, read
// back byte for byte, left out over the cap, and a damaged or swollen chunk
// refused with the file's name and the reason, in bounded memory.

#include "picture/png_session.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/png_io.h"

namespace kd::picture {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

class PngSession : public ::testing::Test {
 protected:
  PngSession() : dir_(fs::temp_directory_path() / ("kd-session-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~PngSession() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static Bytes bytes_of(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
  }
  static void write_bytes(const std::string& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // The message read_png_session threw, or "" when it did not.
  static std::string error_of(const std::string& p) {
    try {
      read_png_session(p);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
  fs::path dir_;
};

IndexedImage small_screen() {
  IndexedImage img{16, 3, {}};
  for (int i = 0; i < 16 * 3; ++i) img.pixels.push_back(static_cast<std::uint8_t>(i % 16));
  return img;
}

// A script of a few hundred KiB, so that inflating takes many steps, with
// UTF-8 beyond ASCII in it.
std::string long_session() {
  std::string s = "# Kolvaro-Draw, \xC3\xA4\xC3\xB6\xC3\xBC\n";
  for (int i = 0; s.size() < 300000; ++i) s += "move " + std::to_string(i % 640) + " 100\n";
  return s;
}

// The offset of the first chunk of type in a PNG's bytes.
std::size_t chunk_at(const Bytes& png, const char* type) {
  std::size_t pos = 8;
  while (pos + 8 <= png.size()) {
    const std::size_t length = (std::size_t{png[pos]} << 24) | (std::size_t{png[pos + 1]} << 16) |
                               (std::size_t{png[pos + 2]} << 8) | png[pos + 3];
    if (std::equal(type, type + 4, png.begin() + static_cast<std::ptrdiff_t>(pos + 4))) return pos;
    pos += 12 + length;
  }
  return 0;
}

// Sets the CRC of the chunk at pos to match its bytes again.
void mend_crc(Bytes& png, std::size_t pos) {
  const std::size_t length = (std::size_t{png[pos]} << 24) | (std::size_t{png[pos + 1]} << 16) |
                             (std::size_t{png[pos + 2]} << 8) | png[pos + 3];
  const uLong crc = crc32(0, &png[pos + 4], static_cast<uInt>(length + 4));
  for (int i = 0; i < 4; ++i)
    png[pos + 8 + length + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
}

// An iTXt chunk of these data bytes, its CRC right.
Bytes raw_itxt(const std::string& data) {
  const std::string bytes = std::string(4, '\0') + "iTXt" + data + std::string(4, '\0');
  Bytes chunk(bytes.begin(), bytes.end());
  for (int i = 0; i < 4; ++i) chunk[i] = static_cast<unsigned char>(data.size() >> (24 - 8 * i));
  mend_crc(chunk, 0);
  return chunk;
}

TEST_F(PngSession, BothScreenWritersKeepTheSessionByteForByte) {
  const std::string session = long_session();
  EXPECT_EQ(write_png(path("a.png"), small_screen(), session), SessionChunk::kHeld);
  EXPECT_EQ(write_new_png(path("b.png"), small_screen(), session), SessionChunk::kHeld);
  EXPECT_EQ(write_new_png(path("b.png"), small_screen(), session), std::nullopt);
  for (const char* name : {"a.png", "b.png"}) {
    EXPECT_EQ(read_png_session(path(name)), session) << name;
    EXPECT_EQ(read_png(path(name)).pixels, small_screen().pixels) << name;
  }
  // Compressed: a recorded session is mostly repetition.
  EXPECT_LT(fs::file_size(path("a.png")), session.size() / 10);
}

TEST_F(PngSession, NoSessionNoChunk) {
  write_png(path("plain.png"), small_screen());
  EXPECT_EQ(write_png(path("empty.png"), small_screen(), ""), SessionChunk::kNone);
  EXPECT_EQ(read_png_session(path("plain.png")), std::nullopt);
  EXPECT_EQ(bytes_of(path("empty.png")), bytes_of(path("plain.png")));
}

TEST_F(PngSession, ASessionOverTheCapIsLeftOutAndThePictureWritten) {
  const std::string huge(kMaxPngSessionBytes + 1, 'w');
  EXPECT_EQ(write_png(path("huge.png"), small_screen(), huge), SessionChunk::kTooLarge);
  EXPECT_EQ(write_new_png(path("huge2.png"), small_screen(), huge), SessionChunk::kTooLarge);
  EXPECT_EQ(read_png_session(path("huge.png")), std::nullopt);
  EXPECT_EQ(read_png(path("huge2.png")).pixels, small_screen().pixels);
  // At the cap it is held.
  EXPECT_EQ(write_png(path("full.png"), small_screen(), huge.substr(1)), SessionChunk::kHeld);
  EXPECT_EQ(read_png_session(path("full.png"))->size(), kMaxPngSessionBytes);
}

// A picture with the session chunk replaced by chunk.
Bytes with_chunk(const Bytes& plain, const Bytes& chunk) {
  Bytes png = plain;
  insert_chunk(png, chunk);
  return png;
}

TEST_F(PngSession, ADamagedChunkIsNamedWithTheReason) {
  write_png(path("plain.png"), small_screen());
  const Bytes plain = bytes_of(path("plain.png"));
  write_png(path("good.png"), small_screen(), "key Return\n");
  const Bytes good = bytes_of(path("good.png"));
  const std::size_t at = chunk_at(good, "iTXt");
  ASSERT_NE(at, 0u);
  const Bytes chunk = text_chunk(kPngSessionKeyword, "key Return\n", true);
  const std::size_t text_at = at + 8 + sizeof kPngSessionKeyword + 4;  // past the fields

  Bytes flipped = good;  // a byte changed on the way, the CRC says so
  flipped[text_at + 2] ^= 0x10;
  Bytes broken = flipped;  // the same with its CRC made to match: zlib says so
  mend_crc(broken, at);
  Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at + 20));
  const std::string keyword(kPngSessionKeyword, sizeof kPngSessionKeyword);  // with its NUL
  const Bytes flag = with_chunk(plain, raw_itxt(keyword + std::string("\2\0\0\0key Return\n", 15)));
  const Bytes no_fields = with_chunk(plain, raw_itxt(keyword + std::string("\1\0en", 4)));
  const Bytes twice = with_chunk(good, chunk);
  // A bomb: a few KiB that inflate to one byte more than a session may hold.
  const Bytes bomb = with_chunk(
      plain, text_chunk(kPngSessionKeyword, std::string(kMaxPngSessionBytes + 1, '\0'), true));
  ASSERT_LT(bomb.size(), std::size_t{1} << 20);

  struct Case {
    const char* name;
    Bytes file;
    const char* why;
  };
  const Case cases[] = {
      {"flipped.png", flipped, "chunk is damaged: its CRC does not match"},
      {"broken.png", broken, "chunk is damaged: its compressed text is broken"},
      {"cut.png", cut, "cut short"},
      {"flag.png", flag, "chunk is damaged: its compression flag is 2"},
      {"fields.png", no_fields, "chunk is damaged: it stops in its language fields"},
      {"twice.png", twice, "chunk is damaged: the picture holds it twice"},
      {"bomb.png", bomb, "chunk is damaged: it inflates to more than 64 MiB"},
      {"text.png", Bytes{'h', 'e', 'l', 'l', 'o'}, "not a PNG file"},
  };
  for (const Case& c : cases) {
    write_bytes(path(c.name), c.file);
    const std::string why = error_of(path(c.name));
    EXPECT_EQ(why.rfind(path(c.name) + ": ", 0), 0u) << c.name << ": " << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    if (std::string(c.why).find("chunk") != std::string::npos) {
      EXPECT_NE(why.find("'Kolvaro-Draw session' chunk"), std::string::npos) << why;
    }
  }
  EXPECT_NE(error_of(path("missing.png")).find(path("missing.png") + ": "), std::string::npos);
  fs::create_directory(dir_ / "dir.png");
  EXPECT_NE(error_of(path("dir.png")), "");
}

TEST_F(PngSession, AnUncompressedChunkOfAnotherWriterIsRead) {
  write_png(path("plain.png"), small_screen());
  write_bytes(path("other.png"), with_chunk(bytes_of(path("plain.png")),
                                            text_chunk(kPngSessionKeyword, "key Escape\n", false)));
  EXPECT_EQ(read_png_session(path("other.png")), "key Escape\n");
  // A chunk of another keyword, even one that begins like ours, is not the session.
  write_bytes(path("near.png"),
              with_chunk(bytes_of(path("plain.png")),
                         text_chunk(std::string(kPngSessionKeyword) + "s", "key Escape\n", true)));
  EXPECT_EQ(read_png_session(path("near.png")), std::nullopt);
}

TEST_F(PngSession, ThePictureStaysValidForPngcheck) {
  if (std::string(KD_PNGCHECK).empty()) GTEST_SKIP() << "pngcheck is not installed";
  // pngcheck's verdict (its status) and what it says of each chunk.
  const auto check = [&](const std::string& png, std::string* said) {
    const std::string listing = path("list.txt");
    const std::string command =
        std::string(KD_PNGCHECK) + " -v '" + png + "' >'" + listing + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(listing);
    said->assign((std::istreambuf_iterator<char>(in)), {});
    return status;
  };
  write_png(path("held.png"), small_screen(), long_session());
  std::string said;
  EXPECT_EQ(check(path("held.png"), &said), 0) << said;
  EXPECT_NE(said.find("chunk iTXt"), std::string::npos) << said;
  EXPECT_NE(said.find("Kolvaro-Draw session"), std::string::npos) << said;
  EXPECT_NE(said.find("No errors"), std::string::npos) << said;
  // And it would tell: the same with one byte of the chunk changed.
  Bytes png = bytes_of(path("held.png"));
  png[chunk_at(png, "iTXt") + 40] ^= 1;
  write_bytes(path("bad.png"), png);
  EXPECT_NE(check(path("bad.png"), &said), 0) << said;
}

}  // namespace
}  // namespace kd::picture
