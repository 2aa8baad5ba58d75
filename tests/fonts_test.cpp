#include "gfx/fonts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>  // no descriptor limits on Windows
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "fon_writer.h"
#include "gfx/fon_file.h"
#include "gfx/font_bytes.h"
#include "gfx/graphics.h"
#include "screen/font_options.h"
#include "support/golden.h"
#include "support/screen_fixture.h"
#include "text/cp437.h"

namespace kd::gfx {
namespace {

namespace fs = std::filesystem;

const std::string kHelv = std::string(KD_FONT_DIR) + "/HELV.FON";
const std::string kWineSerif = "/usr/share/wine/fonts/sserife.fon";

class Fonts : public test::ScreenTest {
 protected:
  Fonts() { EXPECT_EQ(register_font_file(kHelv), 3); }
  ~Fonts() override { unregisterfonts(); }

  // Fills a white page, draws the text in red at (x, y) and returns the
  // number of red pixels.
  int draw(const char* text, short x = 100, short y = 100) {
    setcolor(15);
    rectangle(kGFillInterior, 0, 0, 639, 479);
    setcolor(4);
    moveto(x, y);
    outgtext(text);
    return count(0, 0, 639, 479, 4);
  }
  // Red pixels in the columns [x1, x2].
  int red_in(int x1, int x2) const { return count(x1, 0, x2, 479, 4); }
};

TEST_F(Fonts, TheThreeOptionStringsSelectTheirSizes) {
  struct Case {
    const char* options;
    int height;
  } cases[] = {{kFontStandard.c_str(), 14}, {kFontTitle.c_str(), 20}, {kFontBody.c_str(), 12}};
  for (const Case& c : cases) {
    ASSERT_EQ(setfont(c.options), 0) << c.options;
    ASSERT_NE(current_face(), nullptr);
    EXPECT_EQ(current_face()->pix_height, c.height) << c.options;
    EXPECT_EQ(current_face()->name, "Helv");
    EXPECT_EQ(current_face()->charset, 255);
  }
}

TEST_F(Fonts, SelectionRules) {
  ASSERT_EQ(setfont(kFontStandard.c_str()), 0);
  // No exact size without best fit: the previous font stays.
  EXPECT_EQ(setfont(" t'Helv' h13w6 "), -1);
  EXPECT_EQ(current_face()->pix_height, 14);
  EXPECT_EQ(setfont(" t'Helv' h20 "), 0);
  EXPECT_EQ(current_face()->pix_height, 20);
  // Best fit takes the nearest height; ties and widths are broken by width.
  EXPECT_EQ(setfont(" t'Helv' h17b "), 0);
  EXPECT_EQ(current_face()->pix_height, 14);  // 14 and 20 are 3 away: the first, narrower
  EXPECT_EQ(setfont(" t'helv' h100b "), 0);   // names compare without case
  EXPECT_EQ(current_face()->pix_height, 20);
  // A face nobody has: best fit falls back to any face, without it nothing changes.
  EXPECT_EQ(setfont(" t'Courier' h12b "), 0);
  EXPECT_EQ(current_face()->pix_height, 12);
  EXPECT_EQ(setfont(" t'Courier' h14 "), -1);
  EXPECT_EQ(current_face()->pix_height, 12);
  // Letters this program never uses are ignored; a missing quote does not overrun.
  EXPECT_EQ(setfont(" t'Helv' h14w10fpvrub "), 0);
  EXPECT_EQ(current_face()->pix_height, 14);
  EXPECT_EQ(setfont(" t'Helv h99999999999b"), -1);  // the name runs to the end
}

// A font number ("n") names no face here: its digits are not a height.
TEST_F(Fonts, TheFontNumberIsSkipped) {
  EXPECT_EQ(setfont(" t'Helv' n12h20 "), 0);
  EXPECT_EQ(current_face()->pix_height, 20);
  EXPECT_EQ(setfont(" t'Helv' h14n20 "), 0);
  EXPECT_EQ(current_face()->pix_height, 14);
}

TEST_F(Fonts, OnlyGlyphPixelsAreSetInTheCurrentColour) {
  ASSERT_EQ(setfont(kFontStandard.c_str()), 0);
  const int ink = draw("H");
  EXPECT_GT(ink, 10);
  // The rest of the page keeps its white; nothing but red and white exists.
  EXPECT_EQ(count(0, 0, 639, 479, 15) + ink, 640 * 480);
  // H: two stems joined by a bar; the cell starts at the current position.
  const int w = getgtextextent("H");
  int left = -1, right = -1;
  for (int x = 100; x < 100 + w; ++x) {
    if (red_in(x, x) > 0) {
      if (left < 0) left = x;
      right = x;
    }
  }
  ASSERT_GT(right, left + 3);
  EXPECT_GE(count(left, 100, left, 113, 4), 8);    // left stem
  EXPECT_GE(count(right, 100, right, 113, 4), 8);  // right stem
  EXPECT_EQ(count(0, 0, 639, 99, 4), 0);           // nothing above the cell
  EXPECT_EQ(count(0, 114, 639, 479, 4), 0);        // nor below its 14 rows
  // Text over existing colours leaves the background between strokes.
  setcolor(2);
  rectangle(kGFillInterior, 0, 0, 639, 479);
  setcolor(14);
  moveto(100, 100);
  outgtext("H");
  EXPECT_EQ(count(0, 0, 639, 479, 14), ink);
  EXPECT_EQ(count(0, 0, 639, 479, 2), 640 * 480 - ink);
}

TEST_F(Fonts, UmlautsAndSharpSHaveTheirOwnGlyphs) {
  ASSERT_EQ(setfont(kFontStandard.c_str()), 0);
  struct Pair {
    const char* plain;
    const char* accented;
  };
  static constexpr auto o = dos("o"), oe = dos("ö"), u = dos("u"), ue = dos("ü"), a = dos("a"),
                        ae = dos("ä"), A = dos("A"), AE = dos("Ä"), O = dos("O"), OE = dos("Ö"),
                        U = dos("U"), UE = dos("Ü");
  const Pair pairs[] = {{o.c_str(), oe.c_str()}, {u.c_str(), ue.c_str()}, {a.c_str(), ae.c_str()},
                        {A.c_str(), AE.c_str()}, {O.c_str(), OE.c_str()}, {U.c_str(), UE.c_str()}};
  for (const Pair& p : pairs) {
    const int plain = draw(p.plain);
    const int accented = draw(p.accented);
    // The dots add ink; the letter beneath stays the letter.
    EXPECT_GT(accented, plain) << static_cast<int>(static_cast<unsigned char>(p.accented[0]));
  }
  static constexpr auto ss = dos("ß"), q = dos("?");
  EXPECT_NE(draw(ss.c_str()), draw(q.c_str()));  // not the default character
  EXPECT_EQ(static_cast<unsigned char>(ss.c_str()[0]), 0xE1);
  EXPECT_EQ(static_cast<unsigned char>(oe.c_str()[0]), 0x94);
}

TEST_F(Fonts, WidthsAndCentring) {
  ASSERT_EQ(setfont(kFontStandard.c_str()), 0);
  static constexpr auto label = dos("Auflösung x (100-500):");
  short w = getgtextextent(label.c_str());
  short sum = 0;
  for (const char* p = label.c_str(); *p != 0; ++p) {
    const char one[2] = {*p, 0};
    sum = static_cast<short>(sum + getgtextextent(one));
  }
  EXPECT_EQ(w, sum);
  EXPECT_EQ(w, 128);
  // A centred text starts at centre - width / 2, truncated.
  static constexpr auto msg = dos("Falsche Eingabe");
  short mw = getgtextextent(msg.c_str());
  EXPECT_EQ(mw, 95);
  short x = static_cast<short>(324 - mw / 2);
  EXPECT_EQ(x, 277);
  draw(msg.c_str(), x, 200);
  EXPECT_EQ(count(0, 0, x - 1, 479, 4), 0);
  EXPECT_EQ(count(x + mw, 0, 639, 479, 4), 0);
  EXPECT_EQ(getgtextextent(""), 0);
}

TEST_F(Fonts, GoldenSampleOfTheThreeSizes) {
  setcolor(7);
  rectangle(kGFillInterior, 0, 0, 639, 479);
  setfont(kFontTitle.c_str());
  setcolor(6);
  moveto(20, 10);
  outgtext("Kolvaro-Draw 1.0");
  setfont(kFontStandard.c_str());
  static constexpr auto lines14 = std::array{
      dos("Startwert:"),   dos("Endwert:"),       dos("Auflösung x:"), dos("Genauigkeit:"),
      dos("y - Bereich:"), dos("Start-Endwert:"), dos("Auflösung:"),   dos("y-Bereich:"),
  };
  short y = 50;
  for (const auto& t : lines14) {
    setcolor(0);
    moveto(20, y);
    outgtext(t.c_str());
    y = static_cast<short>(y + 20);
  }
  static constexpr auto more14 =
      std::array{dos("Berechnen:"), dos("Hilfe:"), dos("Ende:"), dos("Falsche Eingabe"),
                 dos("Endwert kleiner als Startwert")};
  for (const auto& t : more14) {
    setcolor(1);
    moveto(20, y);
    outgtext(t.c_str());
    y = static_cast<short>(y + 20);
  }
  setfont(kFontBody.c_str());
  static constexpr auto lines12 = std::array{
      dos("In dem Menue wählt man mit der Tabulatortaste"),
      dos("Leider wurde die Mausunterstützung erst im"),
      dos("erstellt hat, kann man einen Bereich vergrößern."),
      dos("Dabei läßt man die linke Maustaste gedrückt "),
      dos("ÄÖÜ äöü ß 0123456789 .,:;-()"),
  };
  for (const auto& t : lines12) {
    setcolor(0);
    moveto(20, y);
    outgtext(t.c_str());
    y = static_cast<short>(y + 13);
  }
  EXPECT_TRUE(test::matches_golden(m().fb, "font_sample"));
}

TEST(FontFiles, RealWineFontLoadsAndRendersAnsiUmlauts) {
  if (!fs::exists(kWineSerif)) GTEST_SKIP() << kWineSerif << " is not installed";
  platform::Machine machine;
  platform::MachineScope scope(machine);
  setvideomode(kVres16Color);
  ASSERT_EQ(register_font_file(kWineSerif), 3);
  ASSERT_EQ(setfont(" t'MS Sans Serif' h14w10b "), 0);
  EXPECT_EQ(current_face()->pix_height, 13);  // 13, 16, 20: nearest to 14
  EXPECT_EQ(current_face()->charset, 0);
  EXPECT_EQ(setfont(" t'MS Sans Serif' h15b "), 0);
  EXPECT_EQ(current_face()->pix_height, 16);
  // ö (code page 437 0x94) comes from 1252's 0xF6, not the default glyph.
  static constexpr auto oe = dos("ö"), o = dos("o");
  const Glyph& mapped = current_face()->glyphs[0xF6];
  EXPECT_EQ(getgtextextent(oe.c_str()), mapped.advance);
  auto ink = [&](const char* t) {
    machine.fb.clear(15);
    setcolor(4);
    moveto(10, 10);
    outgtext(t);
    int n = 0;
    for (int yy = 0; yy < 40; ++yy)
      for (int xx = 0; xx < 40; ++xx) n += machine.fb.get(xx, yy) == 4;
    return n;
  };
  EXPECT_GT(ink(oe.c_str()), ink(o.c_str()));
  static constexpr auto word = dos("Auflösung");
  EXPECT_GT(getgtextextent(word.c_str()), 30);
  unregisterfonts();
}

// Code page 437 characters outside Latin-1 come from 1252's own places
// (0x80-0x9F) in an ANSI face; those 1252 lacks (box drawing) from the
// face's default glyph.
TEST(FontFiles, AnsiFacesTakeCodePage437ThroughCodePage1252) {
  if (!fs::exists(kWineSerif)) GTEST_SKIP() << kWineSerif << " is not installed";
  platform::Machine machine;
  platform::MachineScope scope(machine);
  setvideomode(kVres16Color);
  ASSERT_EQ(register_font_file(kWineSerif), 3);
  ASSERT_EQ(setfont(" t'MS Sans Serif' h16 "), 0);
  const BitmapFace& face = *current_face();
  ASSERT_EQ(face.charset, 0);
  struct Case {
    const char* text;  // code page 437
    int glyph;         // in the face
  } cases[] = {{"\x9F", 0x83}, {"\x9F\x9F", 0x83}, {"\xC4", 0}, {"\xDB", 0}};
  for (const Case& c : cases) {
    const int n = static_cast<int>(std::strlen(c.text));
    EXPECT_EQ(getgtextextent(c.text), n * face.glyphs[c.glyph].advance) << c.glyph;
  }
  EXPECT_NE(face.glyphs[0x83].advance, face.glyphs[0].advance);
  unregisterfonts();
}

class BadFontFiles : public ::testing::Test {
 protected:
  BadFontFiles() : dir_(fs::temp_directory_path() / ("kd-fonts-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~BadFontFiles() override {
    unregisterfonts();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string write(const std::string& name, const std::vector<char>& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  fs::path dir_;
};

std::vector<char> helv_bytes() {
  std::ifstream in(kHelv, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(BadFontFiles, AreSkippedWithALineNamingThem) {
  std::vector<char> truncated = helv_bytes();
  truncated.resize(truncated.size() / 2);
  std::vector<char> random(4096);
  std::mt19937 rng(7);
  for (char& c : random) c = static_cast<char>(rng());
  std::vector<char> mz_only = {'M', 'Z'};
  const std::string paths[] = {write("EMPTY.FON", {}), write("HALF.FON", truncated),
                               write("NOISE.FON", random), write("MZ.FON", mz_only)};
  fs::create_directory(dir_ / "X.FON");
  for (const std::string& p : paths) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(register_font_file(p), -1) << p;
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(p), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(register_font_file((dir_ / "X.FON").string()), -1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("X.FON"), std::string::npos);
  EXPECT_EQ(registered_face_count(), 0);
  EXPECT_EQ(setfont(kFontStandard.c_str()), -1);
  // Without a font, text draws nothing and measures 0 rather than crash.
  platform::Machine machine;
  platform::MachineScope scope(machine);
  outgtext("Hilfe:");
  EXPECT_EQ(getgtextextent("Hilfe:"), 0);
}

// Each file the registration must refuse, and the reason its line gives.
// Every way to fail also fails for root, as the tests run in CI.
TEST_F(BadFontFiles, SkippedFilesSayWhy) {
  // Windows makes symbolic links only in developer mode (and MinGW's
  // std::filesystem not at all): the other cases still run there.
  std::error_code no_links;
  fs::create_symlink("LOOP2.FON", dir_ / "LOOP1.FON", no_links);
  if (!no_links) fs::create_symlink("LOOP1.FON", dir_ / "LOOP2.FON");
  if (!no_links) fs::create_symlink("GONE", dir_ / "DANGLING.FON");
  fs::create_directory(dir_ / "DIR.FON");
  const std::string huge = write("HUGE.FON", helv_bytes());
  fs::resize_file(huge, kMaxFontFileBytes + 1);  // sparse: takes no room
  std::vector<char> random(4096);
  std::mt19937 rng(7);
  for (char& c : random) c = static_cast<char>(rng());
  write("NOISE.FON", random);
  // A font FreeType reads, but no Windows one: a one-glyph BDF file.
  const std::string bdf =
      "STARTFONT 2.1\nFONT tiny\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\n"
      "STARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
      "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
      "FF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\nENDFONT\n";
  write("BDF.FON", std::vector<char>(bdf.begin(), bdf.end()));
  struct Case {
    const char* name;
    std::string why;
  } cases[] = {
      {"LOOP1.FON", std::string("cannot be opened: ") + std::strerror(ELOOP)},
      {"DANGLING.FON", std::string("cannot be opened: ") + std::strerror(ENOENT)},
      {"DIR.FON", "not a regular file but a directory"},
      {"HUGE.FON", "too large"},
      {"NOISE.FON", "not a font file FreeType can read"},
      {"BDF.FON", "not a Windows bitmap font"},
  };
  for (const Case& c : cases) {
    const std::string path = (dir_ / c.name).string();
    if (no_links && !fs::exists(path)) continue;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(register_font_file(path), -1) << c.name;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(path + " skipped: " + c.why), std::string::npos) << err;
  }
  EXPECT_EQ(registered_face_count(), 0);
  if (no_links) GTEST_SKIP() << "the symbolic links' cases: " << no_links.message();
}

// A FIFO named like a font is refused without being waited on. The test
// holds a writer open, so an implementation that opened it blocking would
// not hang here but fail on the reason.
#ifndef _WIN32
TEST_F(BadFontFiles, AFifoIsSkippedNotWaitedOn) {
  const std::string fifo = (dir_ / "X.FON").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  write("helv.fon", helv_bytes());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(register_font_directory(dir_.string(), "*.FON"), 3);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ::close(writer);
  EXPECT_NE(err.find(fifo + " skipped: not a regular file but a FIFO"), std::string::npos) << err;
}
#else
TEST_F(BadFontFiles, AFifoIsSkippedNotWaitedOn) {
  GTEST_SKIP() << "Windows has no FIFOs";
}
#endif

// Out of file descriptors (ulimit -n), a folder that cannot be listed gives
// the system's reason. (Only the listing runs without descriptors: UBSan's
// own checks of a thrown exception need a pipe.)
#ifndef _WIN32
TEST_F(BadFontFiles, WithoutFileDescriptorsTheReasonIsSaid) {
  write("helv.fon", helv_bytes());
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  struct rlimit none = old;
  none.rlim_cur = 3;  // stdin, stdout and stderr: no descriptor left for anything new
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  const int listed = register_font_directory(dir_.string(), "*.FON");
  ::setrlimit(RLIMIT_NOFILE, &old);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(listed, 0);
  EXPECT_NE(
      err.find("fonts folder " + dir_.string() + " cannot be listed: " + std::strerror(EMFILE)),
      std::string::npos)
      << err;
}
#else
TEST_F(BadFontFiles, WithoutFileDescriptorsTheReasonIsSaid) {
  GTEST_SKIP() << "Windows has no limit of file descriptors to set";
}
#endif

// The last folder looked in is the installed one, under the configured prefix.
TEST(FontFolders, TheLastIsTheInstalledShareFolder) {
  const std::vector<std::string> dirs = program_font_dirs();
  ASSERT_FALSE(dirs.empty());
  const std::string& installed = dirs.back();
  EXPECT_EQ(installed.rfind(std::string(KD_INSTALL_PREFIX) + "/", 0), 0u) << installed;
  EXPECT_TRUE(installed.ends_with("/kolvaro-draw/fonts")) << installed;
}

// A name is outside text: terminal escapes in it are shown, not obeyed.
TEST_F(BadFontFiles, NamesAreWrittenWithControlBytesEscaped) {
  const std::string path = write("\x1b]0;owned\x07\x1b[31mRED.FON", {'x'});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(register_font_file(path), -1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
  EXPECT_EQ(err.find('\x07'), std::string::npos) << err;
  EXPECT_NE(err.find("\\x1b]0;owned\\x07\\x1b[31mRED.FON skipped"), std::string::npos) << err;
}

TEST_F(BadFontFiles, RegisterMatchesNamesWithoutCaseAndSkipsTheBad) {
  write("helv.fon", helv_bytes());
  write("broken.Fon", {'x'});
  write("notes.txt", {'x'});
  const fs::path old = fs::current_path();
  fs::current_path(dir_);
  ::testing::internal::CaptureStderr();
  short n = registerfonts("*.FON");
  std::string err = ::testing::internal::GetCapturedStderr();
  fs::current_path(old);
  EXPECT_GE(n, 3);  // the copy here; the program's own folder may add its own
  EXPECT_NE(err.find("broken.Fon"), std::string::npos) << err;
  EXPECT_EQ(err.find("notes.txt"), std::string::npos) << err;
  EXPECT_EQ(setfont(kFontStandard.c_str()), 0);
}

// Fonts whose glyphs decode to far more than the file holds. A glyph's
// bitmap is a checkerboard, every other pixel set, so each row is as many
// runs as a row of its width can be.
tools::FntGlyph checkerboard(int width, int rows) {
  tools::FntGlyph g;
  g.width = width;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) g.pixels.push_back(static_cast<std::uint8_t>((x + y + 1) % 2));
  }
  return g;
}

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::size_t v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

constexpr std::size_t kGlyphTable = 118;  // after a 2.0 resource's header

// A 2.0 font resource of 256 glyphs whose first `shared` all point at the one
// checkerboard bitmap of width x rows (the others are empty).
std::vector<std::uint8_t> shared_bitmap_font(int width, int rows, int shared) {
  tools::FntFont f;
  f.face = "Shared";
  f.pix_height = rows;
  f.ascent = rows;
  f.first_char = 0;
  f.default_char = 0;
  f.break_char = 0;
  f.glyphs.assign(256, tools::FntGlyph{});
  f.glyphs[0] = checkerboard(width, rows);
  std::vector<std::uint8_t> fnt = tools::build_fnt(f);
  for (int i = 1; i < shared; ++i) {
    std::copy_n(fnt.begin() + kGlyphTable, 4, fnt.begin() + kGlyphTable + 4 * i);
  }
  return fnt;
}

// A .FON of `resources` FONT resources that all point at the first one's bytes.
std::vector<std::uint8_t> shared_font_file(const std::vector<std::uint8_t>& fnt, int resources) {
  tools::FntFont tiny;
  tiny.face = "Tiny";
  tiny.pix_height = 1;
  tiny.first_char = 'x';
  tiny.default_char = 'x';
  tiny.break_char = 'x';
  tiny.glyphs = {tools::FntGlyph{1, {1}}};
  tools::FntFont shared = tiny;
  shared.face = "Shared";
  // Built with stand-ins, then the first resource's bytes put in and every
  // resource pointed at them.
  std::vector<tools::FntFont> fonts(static_cast<std::size_t>(resources), tiny);
  std::vector<std::uint8_t> fon = tools::build_fon(fonts, "SHARED", "shared");
  // The resource table: the FONT type's entries follow the FONTDIR's one.
  const std::size_t table = 0x80, first_font = table + 2 + 8 + 12 + 8;
  const std::size_t at = fon.size();
  fon.resize((at + fnt.size() + 15) & ~std::size_t{15});
  std::copy(fnt.begin(), fnt.end(), fon.begin() + static_cast<std::ptrdiff_t>(at));
  for (int i = 0; i < resources; ++i) {
    const std::size_t entry = first_font + 12 * static_cast<std::size_t>(i);
    put16(fon, entry, at >> 4);
    put16(fon, entry + 2, (fnt.size() + 15) >> 4);
  }
  return fon;
}

// A bare font resource with a glyph of width x rows, past the 16-bit sizes
// (FreeType reads glyphs up to the header's 32-bit size): one glyph decodes
// to more than a face may keep.
std::vector<std::uint8_t> huge_face_font(int width, int rows) {
  std::vector<std::uint8_t> fnt = shared_bitmap_font(8, 1, 1);
  const std::size_t bits = fnt.size();
  const int strips = (width + 7) / 8;
  for (int s = 0; s < strips; ++s) {
    for (int y = 0; y < rows; ++y) fnt.push_back(y % 2 == 0 ? 0xAA : 0x55);
  }
  const std::size_t size = fnt.size();
  for (int k = 0; k < 4; ++k) fnt[2 + k] = static_cast<std::uint8_t>(size >> (8 * k));
  put16(fnt, 88, static_cast<std::size_t>(rows));  // pixel height
  put16(fnt, 74, static_cast<std::size_t>(rows));  // ascent
  for (int i = 0; i < 256; ++i) {
    put16(fnt, kGlyphTable + 4 * static_cast<std::size_t>(i), static_cast<std::size_t>(width));
    put16(fnt, kGlyphTable + 4 * static_cast<std::size_t>(i) + 2, bits);
  }
  return fnt;
}

// A glyph whose bitmap would lie past the end of its font: FreeType refuses
// to load it, and the face keeps it as an empty glyph instead of refusing
// the file.
TEST_F(BadFontFiles, AGlyphPastTheEndOfItsFontIsEmpty) {
  std::vector<std::uint8_t> fnt = shared_bitmap_font(8, 8, 66);
  put16(fnt, kGlyphTable + 4 * 65 + 2, 0xFFF0);  // 'A'
  const std::string path = write("PASTEND.FON", std::vector<char>(fnt.begin(), fnt.end()));
  ASSERT_EQ(register_font_file(path), 1);
  ASSERT_EQ(setfont(" t'Shared' h8 "), 0);
  const BitmapFace& face = *current_face();
  EXPECT_EQ(face.glyphs['A'].advance, 0);
  EXPECT_EQ(face.glyphs['A'].width, 0);
  EXPECT_EQ(face.glyphs['@'].advance, 8);  // the glyph before it, same bitmap
  EXPECT_EQ(getgtextextent("A@A"), 8);
}

// Glyphs sharing one bitmap, resources sharing one font, a face of huge
// glyphs: each decodes to hundreds of MB from a few KB, and is skipped with
// the budget it broke before it gets there.
TEST_F(BadFontFiles, DecodingStopsAtItsBudget) {
  const std::vector<std::uint8_t> one_face = shared_bitmap_font(255, 255, 256);
  // 8 glyphs of the bitmap: 3.1 MB a face, within a face's budget.
  const std::vector<std::uint8_t> modest = shared_bitmap_font(255, 255, 8);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string why;
  } cases[] = {
      {"ONEBITMAP.FON", shared_font_file(one_face, 1),
       "font resource 0 decodes to more than 4 MiB, the most a face may keep"},
      {"SIXTEEN.FON", shared_font_file(one_face, 16),
       "font resource 0 decodes to more than 4 MiB, the most a face may keep"},
      {"SHAREDFONT.FON", shared_font_file(modest, 16),
       "its faces decode to more than 16 MiB, the most a file may keep"},
      {"HUGE.FON", huge_face_font(255, 20000),
       "font resource 0 decodes to more than 4 MiB, the most a face may keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(c.bytes.size(), std::size_t{700000});
    const std::string path = write(c.name, std::vector<char>(c.bytes.begin(), c.bytes.end()));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(register_font_file(path), -1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(path + " skipped: " + c.why), std::string::npos) << err;
  }
  EXPECT_EQ(registered_face_count(), 0);
  // Within the budgets the same construction registers, and keeps what it says.
  const std::string path = write("FOUR.FON", [&] {
    const std::vector<std::uint8_t> fon = shared_font_file(modest, 4);
    return std::vector<char>(fon.begin(), fon.end());
  }());
  EXPECT_EQ(register_font_file(path), 4);
  std::size_t kept = 0;
  for (int i = 0; i < registered_face_count(); ++i) {
    const BitmapFace& f = registered_face(i);
    EXPECT_GE(f.ink.size(), 8u * 32512);  // each row 127 or 128 runs
    EXPECT_LE(decoded_bytes(f), kMaxFaceBytes);
    kept += decoded_bytes(f);
  }
  EXPECT_LE(kept, kMaxFileBytes);
}

// Files each within their budget still add up: beyond what all registered
// faces may keep together, the next file is skipped.
TEST_F(BadFontFiles, AllRegisteredFacesHaveABudgetToo) {
  // Four faces of 3.1 MB: 12.5 MB a file, so five fit in 64 MiB and the sixth does not.
  const std::vector<std::uint8_t> fon = shared_font_file(shared_bitmap_font(255, 255, 8), 4);
  for (int i = 0; i < 6; ++i) {
    const std::string path =
        write("F" + std::to_string(i) + ".FON", std::vector<char>(fon.begin(), fon.end()));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(register_font_file(path), i < 5 ? 4 : -1) << i;
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (i == 5) {
      EXPECT_NE(err.find(path + " skipped: the fonts registered before it and its faces would "
                                "keep more than 64 MiB"),
                std::string::npos)
          << err;
    }
  }
  std::size_t kept = 0;
  for (int i = 0; i < registered_face_count(); ++i) kept += decoded_bytes(registered_face(i));
  EXPECT_LE(kept, kMaxRegisteredBytes);
  unregisterfonts();  // and the room is there again
  EXPECT_EQ(register_font_file((dir_ / "F5.FON").string()), 4);
}

// What our own face and the largest real faces keep, far within the budgets.
TEST(FontFiles, RealFacesKeepFarLessThanTheBudget) {
  std::vector<std::string> files = {kHelv};
  if (fs::exists(kWineSerif)) files.push_back(kWineSerif);
  for (const std::string& file : files) {
    std::size_t kept = 0;
    for (const BitmapFace& f : read_fon_file(file)) {
      EXPECT_LT(decoded_bytes(f) * 32, kMaxFaceBytes) << file << " " << f.pix_height;
      kept += decoded_bytes(f);
    }
    EXPECT_LT(kept * 32, kMaxFileBytes) << file;
  }
}

TEST(FontPatterns, GlobWithoutCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"HELV.FON", "*.FON", true}, {"helv.fon", "*.FON", true},  {"x.FON.bak", "*.FON", false},
      {".FON", "*.FON", true},     {"HELV.FNT", "*.FON", false}, {"A.FON", "?.FON", true},
      {"AB.FON", "?.FON", false},  {"aXbXc", "a*b*c", true},     {"abc", "a*b*d", false}};
  for (const Case& c : cases) EXPECT_EQ(matches_pattern(c.name, c.pattern), c.match) << c.name;
}

TEST(HelvFile, RegeneratesByteForByteFromTheDebianBitmaps) {
  if (!fs::exists("/usr/share/fonts/X11/75dpi/helvR10.pcf.gz") ||
      !fs::exists("/usr/share/fonts/X11/100dpi/helvR14.pcf.gz")) {
    GTEST_SKIP() << "xfonts-75dpi and xfonts-100dpi are not installed";
  }
  const fs::path out =
      fs::temp_directory_path() / ("kd-helv-" + std::to_string(::getpid()) + ".fon");
  const std::string cmd = std::string(KD_MAKE_HELV_FON) + " " + out.string() + " >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(out, std::ios::binary);
  std::vector<char> fresh((std::istreambuf_iterator<char>(in)), {});
  in.close();  // Windows removes no open file
  fs::remove(out);
  EXPECT_TRUE(fresh == helv_bytes()) << "fonts/HELV.FON is stale: rebuild it with make_helv_fon";
}

}  // namespace
}  // namespace kd::gfx
