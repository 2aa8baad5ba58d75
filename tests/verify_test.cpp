// kolvaro-replay --verify: a picture is what its session draws, or the
// verdict names why not: the first pixel that differs, another size, no
// session, a damaged chunk, a malformed script (its line), a session that
// reaches no poster.

#include "bin/verify.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "app/program.h"
#include "bin/poster_file.h"
#include "hosts/script/script_host.h"
#include "picture/png_io.h"
#include "picture/png_session.h"
#include "picture/poster_png.h"

namespace kd {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// The start-up query and a diagram at resolution 200; the script then runs out.
constexpr char kDiagram[] =
    "key Return\ntype 2.8\nkey Return\ntype 4\nkey Return\ntype 200\nkey Return\ntype 1\n"
    "key Return\nclick 567 357\n";

// Gives each test a scratch folder, and helpers that run a script, read a file back and catch the
// verdict. A test writes its pictures into the folder first and then calls verify on their paths.
class Verify : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's folder. Tests
  // within one process reuse the name, which works because the destructor empties it after each.
  Verify() : dir_(fs::temp_directory_path() / ("kd-verify-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~Verify() override {
    // With an error code a failed removal is ignored instead of thrown; an exception leaving a
    // destructor would end the whole test run.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static Bytes bytes_of(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
  }
  // The screen a script leaves, as kolvaro-replay draws it.
  static picture::IndexedImage screen_of(const std::string& script, Beschreibung* record) {
    platform::Machine machine;
    platform::ScriptHost host(script);
    // The outcome is dropped on purpose, since a script that runs out still leaves its screen in
    // the machine. The run also fills the caller's record, which the poster test draws from
    // afterwards.
    RunProgramOn(machine, host, *record);
    return picture::capture(machine.fb);
  }
  // The verdict: status and what was said on stdout and stderr.
  struct Verdict {
    int status;
    std::string said;
  };
  // Both captures must start before the call and both must be fetched after it. The text is stdout
  // followed by stderr, whatever order the two were written in.
  static Verdict verify(const std::string& p) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = verify_picture(p, bytes_of(p));
    std::string said = testing::internal::GetCapturedStdout();
    said += testing::internal::GetCapturedStderr();
    return {status, said};
  }
  fs::path dir_;
};

TEST_F(Verify, AScreenIsWhatItsSessionDrawsOrTheVerdictSaysWhereNot) {
  Beschreibung record{};
  const picture::IndexedImage screen = screen_of(kDiagram, &record);
  picture::IndexedImage changed = screen;
  // One pixel of the diagram, white made red.
  const int x = 300, y = 250;
  // Pixels lie row by row, so with a width of 640 this is 250 * 640 + 300 = 160300.
  const std::size_t at = static_cast<std::size_t>(y) * screen.width + x;
  // Picks a colour that differs from the drawn one in either case: 4 becomes 15, and anything else
  // becomes 4.
  changed.pixels[at] = changed.pixels[at] == 4 ? 15 : 4;
  picture::write_png(path("good.png"), screen, kDiagram);
  picture::write_png(path("pixel.png"), changed, kDiagram);
  picture::write_png(path("plain.png"), screen);
  picture::write_png(path("malformed.png"), screen, "key Return\nkey NoSuchKey\n");
  // A well-formed session that only closes the title, so it draws another screen. Which pixel
  // differs first is left open, hence the shorter text expected for it below.
  picture::write_png(path("other.png"), screen, "key Return\n");
  // The session's chunk with a byte changed, as a bad copy leaves it.
  Bytes damaged = bytes_of(path("good.png"));
  const std::string keyword = kPngSessionKeyword;
  const auto found = std::search(damaged.begin(), damaged.end(), keyword.begin(), keyword.end());
  // Without the keyword in the file, the write below would go past the end of the buffer.
  ASSERT_NE(found, damaged.end());
  // Flips one bit beyond the keyword, so the chunk is still recognised by name while its stored
  // CRC no longer fits its data.
  found[keyword.size() + 10] ^= 0x01;
  // The temporary stream closes at the end of this statement, so the file is complete before
  // verify reads it.
  std::ofstream(path("damaged.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(damaged.data()),
             static_cast<std::streamsize>(damaged.size()));

  struct Case {
    const char* name;
    int status;
    // A fragment to be found in the output, not the whole of it, because a failing verdict also
    // carries the temporary path.
    std::string said;
  };
  const Case cases[] = {
      {"good.png", 0, "verified: the picture is what its session draws\n"},
      {"pixel.png", 1,
       ": pixel (300, 250) differs: the picture has colour " + std::to_string(changed.pixels[at]) +
           ", its session draws colour " + std::to_string(screen.pixels[at])},
      {"plain.png", 1, ": the picture holds no session (no 'Kolvaro-Draw session' chunk)"},
      {"damaged.png", 1, ": the 'Kolvaro-Draw session' chunk is damaged: its CRC does not match"},
      {"malformed.png", 1, ": its session: script line 2: unknown key 'NoSuchKey'"},
      {"other.png", 1, ") differs: the picture has colour "},
  };
  for (const Case& c : cases) {
    const Verdict v = verify(path(c.name));
    EXPECT_EQ(v.status, c.status) << c.name << ": " << v.said;
    EXPECT_NE(v.said.find(c.said), std::string::npos) << c.name << ": " << v.said;
    // Each failing verdict must name its file; the success message is not held to that.
    if (c.status != 0) {
      EXPECT_NE(v.said.find(path(c.name) + ": "), std::string::npos) << v.said;
    }
  }
}

TEST_F(Verify, APosterIsWhatPosterOfItsSessionDraws) {
  Beschreibung record{};
  // Run only for the record it fills; the returned screen is not needed.
  screen_of(kDiagram, &record);
  const PosterOptions framed{300, 300, 3, true};
  write_poster(path("poster.png"), record, framed, kDiagram);
  // The second call serves the failure message alone.
  EXPECT_EQ(verify(path("poster.png")).status, 0) << verify(path("poster.png")).said;

  // The same poster with one point of the diagram gone, and the poster's
  // note on a session that never had values.
  const PosterPicture poster(record, framed);
  const int x = poster.diagram_left() + 150, y0 = poster.diagram_top();
  int y = y0;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(poster.width()));
  // Walks down one column, 150 pixels right of the diagram's left edge, to its first point of
  // colour 4. The search covers 181 rows and leaves that row in y, which the altered picture and
  // the expected message both use.
  for (; y < y0 + 181; ++y) {
    poster.indexes(y, row.data());
    if (row[static_cast<std::size_t>(x)] == 4) break;
  }
  const std::string note = poster_note(framed);
  picture::write_two_colour_png(
      path("point.png"), poster.width(), poster.height(),
      [&](int ry, std::uint8_t* bits) {
        poster.bits(ry, bits);
        // Eight pixels share a byte, the leftmost in the top bit: x = 13 would be byte 1 with mask
        // 0x80 >> 5 = 0x04. Clearing the bit turns colour 4 into colour 15, on row y only.
        if (ry == y) bits[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
      },
      picture::PosterNotes{300, kDiagram, note});
  const Verdict point = verify(path("point.png"));
  EXPECT_EQ(point.status, 1);
  EXPECT_NE(point.said.find("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") differs: the picture has colour 15, its session draws colour 4"),
            std::string::npos)
      << point.said;

  // The pixels are intact here and only the session is changed. It closes the title and ends
  // before any value is typed, so there is no diagram to compare with.
  picture::write_two_colour_png(
      path("novalues.png"), poster.width(), poster.height(),
      [&](int ry, std::uint8_t* bits) { poster.bits(ry, bits); },
      picture::PosterNotes{300, "key Return\n", note});
  const Verdict none = verify(path("novalues.png"));
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.said.find("its session does not reach a poster: no diagram to draw"),
            std::string::npos)
      << none.said;

  // A screen's picture given a poster's note: the sizes differ.
  picture::write_png(path("screen.png"), screen_of(kDiagram, &record), kDiagram);
  Bytes screen = bytes_of(path("screen.png"));
  // The added note makes verify redraw the session as a poster, although the pixels are those of a
  // 640x480 screen.
  picture::insert_chunk(screen, picture::text_chunk(kPngPosterKeyword, note, false));
  // And one of the screen's width: only the heights differ.
  std::string wide_note;
  // The width drawn can be one more than the width asked for, so 640 is tried before 639. The loop
  // leaves in wide_note the request that gave 640 columns, and the assertion below catches the
  // case where neither did.
  for (int w : {640, 639}) {
    wide_note = "--poster " + std::to_string(w);  // W or W + 1 columns
    if (PosterPicture(record, parse_poster_note(wide_note)).width() == 640) break;
  }
  const PosterPicture wide(record, parse_poster_note(wide_note));
  ASSERT_EQ(wide.width(), 640);
  Bytes same_width = bytes_of(path("screen.png"));
  picture::insert_chunk(same_width, picture::text_chunk(kPngPosterKeyword, wide_note, false));
  // Each tuple holds a file name, the address of its bytes, which avoids copying them, and the
  // height its session draws.
  for (const auto& [name, bytes, drawn] : {std::tuple{"mixed.png", &screen, poster.height()},
                                           {"wide.png", &same_width, wide.height()}}) {
    std::ofstream(path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()),
               static_cast<std::streamsize>(bytes->size()));
    const Verdict v = verify(path(name));
    EXPECT_EQ(v.status, 1) << name;
    // The message must give both dimensions even for wide.png, where the widths agree at 640.
    const int drawn_width = std::string(name) == "mixed.png" ? poster.width() : 640;
    EXPECT_NE(
        v.said.find("the picture is 640x480, its session draws " + std::to_string(drawn_width) +
                    "x" + std::to_string(drawn) + " (a poster)"),
        std::string::npos)
        << v.said;
  }
}

}  // namespace
}  // namespace kd
