#include "gfx/fonts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "gfx/font_bytes.h"
#include "gfx/graphics.h"
#include "platform/cp437.h"
#include "screen/font_options.h"
#include "support/golden.h"
#include "support/screen_fixture.h"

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
  fs::create_symlink("LOOP2.FON", dir_ / "LOOP1.FON");
  fs::create_symlink("LOOP1.FON", dir_ / "LOOP2.FON");
  fs::create_symlink("GONE", dir_ / "DANGLING.FON");
  fs::create_directory(dir_ / "DIR.FON");
  const std::string huge = write("HUGE.FON", helv_bytes());
  fs::resize_file(huge, kMaxFontFileBytes + 1);  // sparse: takes no room
  std::vector<char> random(4096);
  std::mt19937 rng(7);
  for (char& c : random) c = static_cast<char>(rng());
  write("NOISE.FON", random);
  struct Case {
    const char* name;
    std::string why;
  } cases[] = {
      {"LOOP1.FON", std::string("cannot be opened: ") + std::strerror(ELOOP)},
      {"DANGLING.FON", std::string("cannot be opened: ") + std::strerror(ENOENT)},
      {"DIR.FON", "not a regular file but a directory"},
      {"HUGE.FON", "too large"},
      {"NOISE.FON", "not a font file FreeType can read"},
  };
  for (const Case& c : cases) {
    const std::string path = (dir_ / c.name).string();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(register_font_file(path), -1) << c.name;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(path + " skipped: " + c.why), std::string::npos) << err;
  }
  EXPECT_EQ(registered_face_count(), 0);
}

// A FIFO named like a font is refused without being waited on. The test
// holds a writer open, so an implementation that opened it blocking would
// not hang here but fail on the reason.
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
  fs::remove(out);
  EXPECT_TRUE(fresh == helv_bytes()) << "fonts/HELV.FON is stale: rebuild it with make_helv_fon";
}

}  // namespace
}  // namespace kd::gfx
